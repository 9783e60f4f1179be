/*
 * Edits two records held by reference, the general settings and the program's clock record,
 * through a tabbed dialog. Widgets are filled from the records each time the dialog is shown
 * (showEvent runs FormShow), and written back by FormClose whenever done() ends the dialog, so any
 * edit survives only a close, never a cancel. Passwords are not read back into the dialog: a typed
 * one goes to the credential store, and an empty field leaves the stored one alone. The "Puertos"
 * page maps COM1..COM20 to device paths, and AddStartBoard copies a chosen board into ProgramDir
 * and ticks it in the start list.
 */
#include "gui/app/GeneralSettingsDialog.h"

#include "core/config/GeneralSettings.h"
#include "gui/app/Prompter.h"
#include "gui/mail/CredentialStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Only the widgets are built here; they hold no values until FormShow runs on the first show, so
// ProgramDir, GoalBoardActive and Secrets may be set after construction and before showing.
GeneralSettingsDialog::GeneralSettingsDialog(GeneralSettings& general, BoardConfig& clocks, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_general(general), m_clocks(clocks) {
    setObjectName(u"fConfigGeneral"_s);
    setWindowTitle(u"Configuracion General"_s);
    setModal(true);
    auto* l = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(u"pages"_s);
    l->addWidget(pages);

    tsReloj = new QWidget;
    tsReloj->setObjectName(u"tsReloj"_s);
    auto* r = new QVBoxLayout(tsReloj);
    auto* gModo = new QGroupBox(u"Modo Relojes"_s);
    gModo->setObjectName(u"rgModoReloj"_s);
    auto* gm = new QVBoxLayout(gModo);
    // The button ids, 0 and 1, are the ModoReloj values themselves: ModoReloj 1 checks "24 horas
    // Militar", and checkedId() gives the value back in FormClose.
    rgModoReloj = new QButtonGroup(this);
    rgModoReloj->setObjectName(u"rgModoReloj"_s);
    int i = 0;
    for (const QString& t : {u"12 horas AM/PM"_s, u"24 horas Militar"_s}) {
        auto* rb = new QRadioButton(t);
        rgModoReloj->addButton(rb, i++);
        gm->addWidget(rb);
    }
    r->addWidget(gModo);
    auto* gT = new QGroupBox(u"Tiempos Despliegue Relojes"_s);
    auto* gt = new QFormLayout(gT);
    seHora = new QSpinBox;
    seHora->setObjectName(u"seHora"_s);
    // QSpinBox clamps what it is given: a stored Tiempohora of 0 shows as 1 and is written back as
    // 1 on close.
    seHora->setRange(1, 9);
    seFecha = new QSpinBox;
    seFecha->setObjectName(u"seFecha"_s);
    seFecha->setRange(0, 9);
    gt->addRow(u"Hora [segundos]"_s, seHora);
    gt->addRow(u"Fecha [segundos]"_s, seFecha);
    r->addWidget(gT);
    cbRelojesAutoSync = new QCheckBox(u"Sincronizar todos los relojes automaticamente (cada dia)"_s);
    cbRelojesAutoSync->setObjectName(u"cbRelojesAutoSync"_s);
    r->addWidget(cbRelojesAutoSync);
    pages->addTab(tsReloj, u"Relojes"_s);

    tsMetaActual = new QWidget;
    tsMetaActual->setObjectName(u"tsMetaActual"_s);
    auto* m = new QVBoxLayout(tsMetaActual);
    chkbxSincReloj = new QCheckBox(u"Sincronizar reloj al enviar datos al tablero"_s);
    chkbxSincReloj->setObjectName(u"chkbxSincReloj"_s);
    m->addWidget(chkbxSincReloj);
    pages->addTab(tsMetaActual, u"MetaActual"_s);

    tsAuto = new QWidget;
    tsAuto->setObjectName(u"tsAuto"_s);
    auto* a = new QVBoxLayout(tsAuto);
    auto* gAbrir = new QGroupBox(u"Abrir al Inicio"_s);
    auto* ga = new QVBoxLayout(gAbrir);
    clbAbrir = new QListWidget;
    clbAbrir->setObjectName(u"clbAbrir"_s);
    ga->addWidget(clbAbrir);
    auto* add = new QPushButton(u"Agregar tablero..."_s);
    add->setObjectName(u"btnAgregarAbrir"_s);
    connect(add, &QPushButton::clicked, this, &GeneralSettingsDialog::AddStartBoard);
    ga->addWidget(add, 0, Qt::AlignLeft);
    // The lambda reads ProgramDir when the button is clicked, not when the dialog is built, so the
    // folder set later is the one the file dialog opens in.
    ChooseBoard = [this] {
        return QFileDialog::getOpenFileName(this, u"Tablero a abrir al inicio"_s, ProgramDir,
                                            u"Tableros (*.qvb)"_s);
    };
    a->addWidget(gAbrir);
    cbAuto = new QCheckBox(u"Abre y asigna automaticamente"_s);
    cbAuto->setObjectName(u"cbAuto"_s);
    a->addWidget(cbAuto);
    seRevisa = new QSpinBox;
    seRevisa->setObjectName(u"seRevisa"_s);
    seRevisa->setRange(10, 300);
    seRevisa->setSingleStep(10);
    auto* fr = new QFormLayout;
    fr->addRow(u"Revisa prescencia de equipos cada"_s, seRevisa);
    a->addLayout(fr);
    pages->addTab(tsAuto, u"Auto"_s);

    tsCorreo = new QWidget;
    tsCorreo->setObjectName(u"tsCorreo"_s);
    auto* c = new QFormLayout(tsCorreo);
    auto edit = [](const char* name, bool secret = false) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        if (secret) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edSmtp = edit("edSmtp");
    seSmtpPuerto = new QSpinBox;
    seSmtpPuerto->setObjectName(u"seSmtpPuerto"_s);
    seSmtpPuerto->setRange(1, 65535);
    edSmtpCuenta = edit("edSmtpCuenta");
    edSmtpClave = edit("edSmtpClave", true);
    edBuzon = edit("edBuzon");
    edPop3 = edit("edPop3");
    sePop3Puerto = new QSpinBox;
    sePop3Puerto->setObjectName(u"sePop3Puerto"_s);
    sePop3Puerto->setRange(1, 65535);
    edPop3Clave = edit("edPop3Clave", true);
    // The placeholder marks that an empty field keeps the stored password; FormClose writes a
    // password only when one was typed.
    edSmtpClave->setPlaceholderText(u"(sin cambio)"_s);
    edPop3Clave->setPlaceholderText(u"(sin cambio)"_s);
    c->addRow(u"Servidor SMTP"_s, edSmtp);
    c->addRow(u"Puerto SMTP"_s, seSmtpPuerto);
    c->addRow(u"Cuenta SMTP"_s, edSmtpCuenta);
    c->addRow(u"Clave SMTP"_s, edSmtpClave);
    c->addRow(u"Buzon"_s, edBuzon);
    c->addRow(u"Servidor POP3"_s, edPop3);
    c->addRow(u"Puerto POP3"_s, sePop3Puerto);
    c->addRow(u"Clave del buzon"_s, edPop3Clave);
    pages->addTab(tsCorreo, u"Correo"_s);

    // Serial ports: the device each COM number of the board files stands for on this computer.
    tsPuertos = new QWidget;
    tsPuertos->setObjectName(u"tsPuertos"_s);
    auto* pv = new QVBoxLayout(tsPuertos);
    lPuertosEquipo = new QLabel;
    lPuertosEquipo->setObjectName(u"lPuertosEquipo"_s);
    lPuertosEquipo->setWordWrap(true);
    pv->addWidget(lPuertosEquipo);
    // The table has a fixed 20 rows, one per COM number; FormShow and FormClose walk the same 20
    // rows by index.
    sgPuertos = new QTableWidget(20, 2);
    sgPuertos->setObjectName(u"sgPuertos"_s);
    sgPuertos->setHorizontalHeaderLabels({u"Puerto"_s, u"Dispositivo"_s});
    sgPuertos->verticalHeader()->hide();
    sgPuertos->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < 20; ++i) {
        auto* name = new QTableWidgetItem(u"COM%1"_s.arg(i + 1));
        // Only enabled, so the COM names can be neither edited nor selected.
        name->setFlags(Qt::ItemIsEnabled);
        sgPuertos->setItem(i, 0, name);
        auto* device = new QComboBox;
        device->setObjectName(u"cbCOM%1"_s.arg(i + 1));
        device->setEditable(true); // any device path may be typed
        sgPuertos->setCellWidget(i, 1, device);
    }
    pv->addWidget(sgPuertos);
    pages->addTab(tsPuertos, u"Puertos"_s);

    auto* ok = new QPushButton(u"Aceptar"_s);
    ok->setObjectName(u"bAceptar"_s);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(ok, 0, Qt::AlignRight);
}

void GeneralSettingsDialog::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void GeneralSettingsDialog::FormShow() {
    pages->setTabVisible(pages->indexOf(tsReloj), true);
    if (!m_shownBefore)
        pages->setCurrentWidget(tsAuto); // the first time on "Auto"; later on the page last shown
    m_shownBefore = true;
    // QButtonGroup::button returns null for an id with no button, and then no mode is checked.
    if (QAbstractButton* b = rgModoReloj->button(m_clocks.ModoReloj)) b->setChecked(true);
    seHora->setValue(m_clocks.Tiempohora);
    seFecha->setValue(m_clocks.Tiempofecha);
    cbRelojesAutoSync->setChecked(m_general.AutoSync);
    clbAbrir->clear();
    // The list is rebuilt from the files in ProgramDir at each show, so boards copied there since
    // the last show appear; a name stays ticked only while AutoAbreLista holds it exactly.
    for (const QString& f : QDir(ProgramDir).entryList({u"*.qvb"_s}, QDir::Files)) {
        if (f.compare(u"ConfigGeneral.qvb"_s, Qt::CaseInsensitive) == 0)
            continue; // the settings file is no board
        auto* item = new QListWidgetItem(f, clbAbrir);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_general.AutoAbreLista.contains(f) ? Qt::Checked : Qt::Unchecked);
    }
    chkbxSincReloj->setChecked(m_clocks.SincRel);
    edSmtp->setText(m_general.SmtpServer);
    seSmtpPuerto->setValue(m_general.SmtpPort);
    edSmtpCuenta->setText(m_general.SmtpLogin);
    edBuzon->setText(m_general.Mailbox);
    edPop3->setText(m_general.Pop3Server);
    sePop3Puerto->setValue(m_general.Pop3Port);
    edSmtpClave->clear(); // a password is never shown
    edPop3Clave->clear();
    // The caller sets GoalBoardActive before showing; the page is hidden for any other active
    // board.
    pages->setTabVisible(pages->indexOf(tsMetaActual), GoalBoardActive);
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    QStringList found;
    for (const QSerialPortInfo& p : ports)
        found << (p.description().isEmpty() ? p.systemLocation()
                                            : u"%1 (%2)"_s.arg(p.systemLocation(), p.description()));
    lPuertosEquipo->setText(found.isEmpty() ? u"Este equipo no tiene puertos serie."_s
                                            : u"Puertos serie de este equipo: "_s + found.join(u", "_s));
    const QStringList defaults = DefaultSerialDevices();
    // Each row's list is refilled with the ports found now; the current text is the stored path
    // for that row, or, when SerialDevices has fewer entries, the default for the same row, even
    // if no such port is present.
    for (int i = 0; i < 20; ++i) {
        auto* device = static_cast<QComboBox*>(sgPuertos->cellWidget(i, 1));
        device->clear();
        for (const QSerialPortInfo& p : ports) {
            device->addItem(p.systemLocation());
            // The port's description becomes the tooltip of its entry, while the entry text stays
            // the bare system path that is stored.
            device->setItemData(device->count() - 1, p.description(), Qt::ToolTipRole);
        }
        device->setCurrentText(m_general.SerialDevices.value(i, defaults.value(i)));
    }
}

void GeneralSettingsDialog::FormClose() {
    // With no button checked, checkedId() returns -1, and that is what is stored.
    m_clocks.ModoReloj = rgModoReloj->checkedId();
    m_clocks.Tiempohora = seHora->value();
    m_clocks.Tiempofecha = seFecha->value();
    m_general.AutoSync = cbRelojesAutoSync->isChecked();
    // Clearing SyncDone lets the daily clock synchronisation run again after the settings change.
    m_general.SyncDone = false;
    m_general.AutoAbreLista.clear();
    for (int i = 0; i < clbAbrir->count(); ++i)
        if (clbAbrir->item(i)->checkState() == Qt::Checked)
            m_general.AutoAbreLista << clbAbrir->item(i)->text();
    // Emptied so that nothing of this edit lingers; FormShow lists the files again on the next
    // show.
    clbAbrir->clear();
    m_clocks.SincRel = chkbxSincReloj->isChecked();
    m_general.SmtpServer = edSmtp->text().trimmed();
    m_general.SmtpPort = seSmtpPuerto->value();
    m_general.SmtpLogin = edSmtpCuenta->text().trimmed();
    m_general.Mailbox = edBuzon->text().trimmed();
    m_general.Pop3Server = edPop3->text().trimmed();
    m_general.Pop3Port = sePop3Puerto->value();
    // Both the store and a typed text are needed; with Secrets null, a typed password is dropped
    // when the fields are cleared just below.
    if (Secrets && !edSmtpClave->text().isEmpty())
        Secrets->Set(QString::fromLatin1(CredentialStore::kSmtp), edSmtpClave->text());
    if (Secrets && !edPop3Clave->text().isEmpty())
        Secrets->Set(QString::fromLatin1(CredentialStore::kPop3), edPop3Clave->text());
    edSmtpClave->clear();
    edPop3Clave->clear();
    // A blank row falls back to its default path, so SerialDevices always holds 20 entries after a
    // close.
    const QStringList defaults = DefaultSerialDevices();
    m_general.SerialDevices.clear();
    for (int i = 0; i < 20; ++i) {
        const QString path = static_cast<QComboBox*>(sgPuertos->cellWidget(i, 1))->currentText().trimmed();
        m_general.SerialDevices << (path.isEmpty() ? defaults.value(i) : path);
    }
}

void GeneralSettingsDialog::done(int r) {
    FormClose(); // whatever closes the dialog stores the same values
    QDialog::done(r);
}

void GeneralSettingsDialog::AddStartBoard() {
    // With no chooser set, or an empty answer from it, nothing is copied or ticked.
    const QString chosen = ChooseBoard ? ChooseBoard() : QString();
    if (chosen.isEmpty()) return;
    const QString name = QFileInfo(chosen).fileName();
    const QString target = QDir(ProgramDir).filePath(name);
    // canonicalFilePath is empty for a file that does not exist, so a target not yet present
    // always differs and is copied; choosing the file already in ProgramDir skips the copy.
    if (QFileInfo(chosen).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        if (QFileInfo::exists(target) &&
            !Prompter::Confirm(this, u"Ya existe el tablero %1. Reemplazarlo?"_s.arg(name)))
            return;
        // QFile::copy does not overwrite an existing file, so the old one is removed first; the
        // operator has already agreed to replace it.
        QFile::remove(target);
        if (!QFile::copy(chosen, target)) {
            Prompter::Warn(this, u"No se pudo copiar %1 a %2"_s.arg(chosen, ProgramDir));
            return;
        }
    }
    // MatchFixedString compares without case, so an entry already listed under the same name is
    // reused and ticked rather than added twice.
    const auto same = clbAbrir->findItems(name, Qt::MatchFixedString);
    QListWidgetItem* item = same.isEmpty() ? new QListWidgetItem(name, clbAbrir) : same.first();
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    clbAbrir->setCurrentItem(item);
}
