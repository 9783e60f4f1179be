/*
 * Edits a clock's alarms for the configuration dialog. Load lists the record's non-empty alarm
 * entries, from 1 to kMaxAlarmas, and m_alarmEntry pairs each row with its entry number. On
 * newer-style boards (erAlarmasNw), "Nueva", "Actualiza" and "Eliminar" change the alarms of
 * m_editing at once. In the older style they change only the row texts, and Store rewrites every
 * entry from the rows in order. setAlarmEditing switches between the list and the editor and emits
 * EditingChanged. Playing a tone disables "Actualiza" until StopTone.
 */
#include "gui/dialogs/config/AlarmsPage.h"
#include "core/Clock.h"
#include "core/config/ClockLists.h"
#include "core/config/DateTimeText.h"
#include "gui/app/Prompter.h"
#include "gui/dialogs/AlarmTone.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QAction>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Menu day entries in this order. SetAlarmDays ticks an entry when the DiasATexto text contains
// its name.
const char* const kDayNames[7] = {"Lu", "Ma", "Mi", "Ju", "Vi", "Sa", "Do"};

// Both cells are read-only; the table also refuses edit triggers.
void setRow(QTableWidget* t, int row, const QString& key, const QString& value) {
    setCell(t, row, 0, key, false);
    setCell(t, row, 1, value, false);
}

bool newStyle(const BoardConfig& c) {
    return c.ElemER & erAlarmasNw;
}
bool hasAlarms(const BoardConfig& c) {
    // Without the clock element and either alarm flag, Load and Store leave the page and the
    // record alone.
    return c.has(elReloj) && (c.ElemER & (erAlarmas | erAlarmasNw));
}

// The style widget is used only for its style's standard icons.
QToolButton* toolButton(const char* name, QStyle::StandardPixmap icon, const QString& hint, QWidget* style) {
    auto* b = named(new QToolButton, name);
    b->setIcon(style->style()->standardIcon(icon));
    b->setToolTip(hint);
    return b;
}
} // namespace

AlarmsPage::AlarmsPage(BoardConfig& editing, QWidget* parent) : ConfigPage(parent), m_editing(editing) {
    auto* v = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    tbAlrmNva = toolButton("tbAlrmNva", QStyle::SP_FileDialogNewFolder, u"Nueva Alarma"_s, this);
    tbAlrmModif = toolButton("tbAlrmModif", QStyle::SP_FileDialogDetailedView, u"Modificar Alarma"_s, this);
    tbAlrmBorra = toolButton("tbAlrmBorra", QStyle::SP_TrashIcon, u"Eliminar Alarma"_s, this);
    for (QToolButton* b : {tbAlrmNva, tbAlrmModif, tbAlrmBorra})
        tools->addWidget(b);
    tools->addStretch();
    v->addLayout(tools);
    vleAlarmas = table("vleAlarmas", {u"Nombre de la Alarma"_s, u"Hora / Dias / Duracion / Tipo"_s});
    vleAlarmas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vleAlarmas->setSelectionBehavior(QAbstractItemView::SelectRows);
    vleAlarmas->setSelectionMode(QAbstractItemView::SingleSelection);
    vleAlarmas->setColumnWidth(0, 180);
    v->addWidget(vleAlarmas);
    gbAlarmas = named(new QGroupBox(u"Datos de la Alarma"_s), "gbAlarmas");
    auto* f = new QFormLayout(gbAlarmas);
    edtAlrmNombre = named(new QLineEdit, "edtAlrmNombre");
    edtAlrmNombre->setMaxLength(20);
    f->addRow(u"Nombre"_s, edtAlrmNombre);
    tmedtAlrmHora = timePicker("tmedtAlrmHora");
    f->addRow(u"Hora"_s, tmedtAlrmHora);
    cbAlrmDias = named(new QToolButton, "cbAlrmDias");
    cbAlrmDias->setPopupMode(QToolButton::InstantPopup);
    cbAlrmDias->setToolButtonStyle(Qt::ToolButtonTextOnly);
    cbAlrmDias->setMinimumWidth(160);
    auto* days = new QMenu(cbAlrmDias);
    for (const char* d : kDayNames) {
        QAction* a = days->addAction(QString::fromLatin1(d));
        a->setCheckable(true);
        // Each tick rewrites the button's caption with the ticked names, for example "Lu,Mi".
        connect(a, &QAction::toggled, this, [this] { cbAlrmDias->setText(AlarmDaysText()); });
    }
    cbAlrmDias->setMenu(days);
    f->addRow(u"Dias"_s, cbAlrmDias);
    seAlrmSeg = spin("seAlrmSeg", 1, 59);
    f->addRow(u"Duracion"_s, seAlrmSeg);
    seAlrmMode = spin("seAlrmMode", 1, 5);
    sbPlayAlrm = named(new QToolButton, "sbPlayAlrm");
    sbPlayAlrm->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    sbStopAlrm = named(new QToolButton, "sbStopAlrm");
    sbStopAlrm->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    // The exclusive group makes Play and Stop a pair, with Stop checked at the start.
    auto* tone = new QButtonGroup(this);
    for (QToolButton* b : {sbPlayAlrm, sbStopAlrm}) {
        b->setCheckable(true);
        tone->addButton(b);
    }
    sbStopAlrm->setChecked(true);
    addRow(f, new QLabel(u"Tipo"_s), {seAlrmMode, sbPlayAlrm, sbStopAlrm});
    btnAlrmActualiza = named(new QPushButton(u"Actualiza"_s), "btnAlrmActualiza");
    f->addRow(btnAlrmActualiza);
    v->addWidget(gbAlarmas);
    rgTipoOutput = named(new QButtonGroup(this), "rgTipoOutput");
    // radioRow numbers the buttons 0 and 1; Load and Store treat c.Mode as that id.
    v->addWidget(radioRow(u"Mi reloj tiene la salida de alarma "_s, "rgTipoOutput", rgTipoOutput,
                          {u"Buzzer interno"_s, u"Campana externa"_s}));
    Tone = named(new AlarmTone(this), "Tone");
    connect(tbAlrmNva, &QToolButton::clicked, this, &AlarmsPage::tbAlrmNvaClick);
    connect(tbAlrmModif, &QToolButton::clicked, this, &AlarmsPage::tbAlrmModifClick);
    connect(tbAlrmBorra, &QToolButton::clicked, this, &AlarmsPage::tbAlrmBorraClick);
    connect(btnAlrmActualiza, &QPushButton::clicked, this, &AlarmsPage::btnAlrmActualizaClick);
    connect(sbPlayAlrm, &QToolButton::clicked, this, &AlarmsPage::sbPlayAlrmClick);
    connect(sbStopAlrm, &QToolButton::clicked, this, &AlarmsPage::StopTone);
}

void AlarmsPage::Load(const BoardConfig& c) {
    setAlarmEditing(false); // every opening starts outside alarm editing, "Aceptar" enabled
    StopTone();             // and with no tone under test
    if (hasAlarms(c)) {
        vleAlarmas->setRowCount(0);
        m_alarmEntry.clear();
        // Example: with entries 1 and 3 filled, the list gets two rows and m_alarmEntry holds {1,
        // 3}.
        for (int i = 1; i <= kMaxAlarmas; ++i) {
            if (c.Alarma[i].isEmpty()) continue;
            const int r = vleAlarmas->rowCount();
            vleAlarmas->setRowCount(r + 1);
            setRow(vleAlarmas, r, c.Alarma[i].Nom, AlarmaATexto(c.Alarma[i], newStyle(c)));
            m_alarmEntry << i;
        }
        // In the older style, duration and tone are the board's own; in the newer style each alarm
        // carries its own.
        seAlrmSeg->setValue(c.Tiempo);
        if (newStyle(c)) {
            StopTone();
        } else {
            seAlrmMode->setValue(c.Mode);
        }
        // The alarm output is the clock's Mode in both styles. A Mode no button stands for (a
        // hand-edited file, another tool) shows no choice, and is kept unless one is made; the
        // choice of the board shown before never leaks in.
        if (QAbstractButton* b = rgTipoOutput->button(c.Mode)) {
            b->setChecked(true);
        } else if (QAbstractButton* shown = rgTipoOutput->checkedButton()) {
            // An exclusive group will not uncheck its checked button, so exclusivity is lifted for
            // the uncheck.
            rgTipoOutput->setExclusive(false);
            shown->setChecked(false);
            rgTipoOutput->setExclusive(true);
        }
    }
}

void AlarmsPage::Clear() {
    // Rows and the entry map are emptied together to keep them paired.
    vleAlarmas->setRowCount(0);
    m_alarmEntry.clear();
    Tone->Stop();
}

QString AlarmsPage::AlarmDaysText() const {
    QStringList on;
    for (QAction* a : cbAlrmDias->menu()->actions())
        if (a->isChecked()) on << a->text();
    // Names follow the menu order, not the order they were ticked.
    return on.join(u',');
}

void AlarmsPage::SetAlarmDays(uint8_t dias) {
    const QString text = DiasATexto(dias);
    for (QAction* a : cbAlrmDias->menu()->actions())
        a->setChecked(text.contains(a->text()));
    cbAlrmDias->setText(AlarmDaysText());
}

void AlarmsPage::setAlarmEditing(bool on) {
    // The list and its tools are disabled while the editor shows, so the current row cannot change
    // under it.
    for (QWidget* w : std::initializer_list<QWidget*>{vleAlarmas, tbAlrmNva, tbAlrmModif, tbAlrmBorra})
        w->setEnabled(!on);
    gbAlarmas->setVisible(on);
    emit EditingChanged(on);
}

void AlarmsPage::tbAlrmNvaClick() {
    BoardConfig& c = m_editing;
    const int rows = vleAlarmas->rowCount();
    if (rows >= kMaxAlarmas) {
        Prompter::Inform(this, u"Ha llegado al maximo de alarmas"_s);
        return;
    }
    // The entry after the listed ones; a table with a gap takes its first free entry.
    int entry = rows + 1;
    // Example: 2 rows holding entries {1, 3}. Entry 3 is taken, so the scan settles on 2.
    if (m_alarmEntry.contains(entry) || !c.Alarma[entry].isEmpty())
        for (entry = 1; entry <= kMaxAlarmas && (m_alarmEntry.contains(entry) || !c.Alarma[entry].isEmpty());
             ++entry) {
        }
    if (entry > kMaxAlarmas)
        entry = rows + 1; // every entry holds something the list does not show: the next one is reused
    Alarm& a = c.Alarma[entry];
    // The name is numbered by row count, not by entry number.
    a.Nom = u"Alarma %1"_s.arg(rows + 1);
    a.Alrm = DateTimeText::fromQDateTime(Clock::Now());
    a.Dias = 0x1F;
    a.Tiempo = 20;
    a.Mode = 1;
    vleAlarmas->setRowCount(rows + 1);
    setRow(vleAlarmas, rows, a.Nom, AlarmaATexto(a, true));
    m_alarmEntry << entry;
    // The new row is selected, so "Modificar" and "Eliminar" act on it next.
    vleAlarmas->setCurrentCell(rows, 0);
}

void AlarmsPage::tbAlrmModifClick() {
    const int r = vleAlarmas->currentRow();
    // With no selection, or a row beyond the map, nothing opens.
    if (r < 0 || r >= m_alarmEntry.size()) return;
    const Alarm& a = m_editing.Alarma[m_alarmEntry[r]];
    setAlarmEditing(true);
    if (newStyle(m_editing)) {
        edtAlrmNombre->setText(a.Nom);
        tmedtAlrmHora->setTime(wholeMinutes(DateTimeText::timePart(a.Alrm)));
        SetAlarmDays(a.Dias);
        seAlrmSeg->setValue(a.Tiempo);
        seAlrmMode->setValue(a.Mode);
    } else {
        // In this style the rows hold the edits until the dialog closes, and the duration and
        // tone are the board's own, shared by every alarm: an alarm has none to show.
        const QString value = cell(vleAlarmas, r, 1);
        edtAlrmNombre->setText(cell(vleAlarmas, r, 0));
        // The row value parses as five characters of "HH:mm" followed by the days, the same form
        // btnAlrmActualizaClick writes and Store reads.
        tmedtAlrmHora->setTime(QTime::fromString(value.left(5), u"HH:mm"_s));
        SetAlarmDays(TextoADias(value.mid(5)));
    }
}

void AlarmsPage::btnAlrmActualizaClick() {
    const int r = vleAlarmas->currentRow();
    if (r >= 0 && r < m_alarmEntry.size()) {
        const QString time = tmedtAlrmHora->time().toString(u"HH:mm"_s);
        if (newStyle(m_editing)) {
            Alarm& a = m_editing.Alarma[m_alarmEntry[r]];
            a.Nom = edtAlrmNombre->text();
            // Seconds are dropped, matching the minutes-only picker.
            a.Alrm = DateTimeText::fromTime(wholeMinutes(tmedtAlrmHora->time()));
            a.Dias = TextoADias(AlarmDaysText());
            a.Tiempo = seAlrmSeg->value();
            a.Mode = seAlrmMode->value();
            setRow(vleAlarmas, r, a.Nom, AlarmaATexto(a, true));
        } else {
            setRow(vleAlarmas, r, edtAlrmNombre->text(), time + u' ' + AlarmDaysText());
        }
    }
    // Editing ends even when no valid row is current, so the editor always closes.
    setAlarmEditing(false);
}

void AlarmsPage::tbAlrmBorraClick() {
    const int r = vleAlarmas->currentRow();
    if (vleAlarmas->rowCount() == 0 || r < 0 || r >= m_alarmEntry.size()) return;
    BoardConfig& c = m_editing;
    if (newStyle(c)) {
        // The table closes up: the later alarms move one entry up and the last one is cleared.
        const int n = m_alarmEntry[r];
        int last = n;
        for (int i = n; i <= kMaxAlarmas; ++i)
            if (!c.Alarma[i].isEmpty()) last = i;
        for (int i = n; i < last; ++i)
            c.Alarma[i] = c.Alarma[i + 1];
        c.Alarma[last].Nom.clear();
        c.Alarma[last].Alrm = 0;
        c.Alarma[last].Dias = 0;
        for (int& e : m_alarmEntry)
            if (e > n) --e;
    }
    // In the older style only the row goes; Store rebuilds the entries from the remaining rows.
    vleAlarmas->removeRow(r);
    m_alarmEntry.removeAt(r);
}

void AlarmsPage::sbPlayAlrmClick() {
    // "Actualiza" stays disabled while a tone plays; StopTone enables it again.
    sbPlayAlrm->setChecked(true);
    btnAlrmActualiza->setEnabled(false);
    Tone->Play(seAlrmMode->value());
}

void AlarmsPage::StopTone() {
    sbStopAlrm->setChecked(true);
    Tone->Stop();
    btnAlrmActualiza->setEnabled(true);
}

void AlarmsPage::Store(BoardConfig& c) {
    if (hasAlarms(c)) {
        // checkedId is -1 when Load matched no button, and the record's Mode is then kept.
        if (rgTipoOutput->checkedId() >= 0) c.Mode = rgTipoOutput->checkedId();
        if (!newStyle(c)) {
            c.Tiempo = seAlrmSeg->value();
            // Entries are rebuilt from the rows, so row r becomes entry r + 1. Rows past
            // kMaxAlarmas are dropped, and a row with an empty name or value leaves its entry
            // cleared.
            for (int i = 1; i <= kMaxAlarmas; ++i) {
                c.Alarma[i].Nom.clear();
                c.Alarma[i].Alrm = 0;
                c.Alarma[i].Dias = 0;
            }
            for (int r = 0; r < qMin(vleAlarmas->rowCount(), kMaxAlarmas); ++r) {
                const QString key = cell(vleAlarmas, r, 0), value = cell(vleAlarmas, r, 1);
                if (key.isEmpty() || value.isEmpty()) continue;
                Alarm& a = c.Alarma[r + 1];
                a.Nom = key;
                a.Alrm = DateTimeText::fromTime(QTime::fromString(value.left(5), u"HH:mm"_s));
                a.Dias = TextoADias(value.mid(5));
            }
        }
    }
}
