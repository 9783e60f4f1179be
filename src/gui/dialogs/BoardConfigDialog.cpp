/*
 * Builds the tabbed configuration dialog for one board and moves values between its pages and
 * Record. FormShow runs on every showing. It makes each tab visible only for the elements and
 * flags Record has, then loads the pages from it. Every way out except Cancelar goes through
 * closeEvent and TryStore: first the page checks, then storeInto on a copy of Record, which
 * replaces Record only if no QuorvelError was thrown. After a store or a cancel, the list-holding
 * pages are cleared so that the next showing rebuilds them from the record.
 */
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/app/Prompter.h"
#include "gui/dialogs/ScreenFit.h"

#include "core/QuorvelError.h"
#include "core/config/GeneralSettings.h"
#include "core/protocol/Frames.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/dialogs/AlarmTone.h"
#include "gui/dialogs/DialogWidgets.h"
#include "gui/dialogs/NumericLimitsDialog.h"
#include "gui/dialogs/config/AlarmsPage.h"
#include "gui/dialogs/config/ChronometerPage.h"
#include "gui/dialogs/config/ClockSettingsPage.h"
#include "gui/dialogs/config/ClockTextPage.h"
#include "gui/dialogs/config/CommunicationPage.h"
#include "gui/dialogs/config/DayCounterPage.h"
#include "gui/dialogs/config/DiggerPage.h"
#include "gui/dialogs/config/DisplayPage.h"
#include "gui/dialogs/config/FilesPage.h"
#include "gui/dialogs/config/GoalActualPage.h"
#include "gui/dialogs/config/GoalFilePage.h"
#include "gui/dialogs/config/NumericLimitsPage.h"
#include "gui/dialogs/config/NumericPage.h"
#include "gui/dialogs/config/RegionsPage.h"
#include "gui/dialogs/config/TextsPage.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// True only when the board has a clock element and its ElemER flags include erMulti. FormShow
// loads the multi-region page and storeInto stores it under this same condition, which is also the
// one that shows its tab.
bool multiRegion(const BoardConfig& c) {
    return c.has(elReloj) && (c.ElemER & erMulti);
}

} // namespace

bool IsDottedIPv4(const QString& text) {
    static const QRegularExpression re(
        u"^(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])(\\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])){3}$"_s);
    return re.match(text).hasMatch();
}

QString LimitKindText(int kind) {
    static const char* texts[] = {"sin limites",
                                  "2 colores con limite superior",
                                  "2 colores con limite inferior",
                                  "3 colores con limite superior",
                                  "3 colores con limite inferior",
                                  "2 colores con limite inferior y superior",
                                  "3 colores con limite inferior y superior"};
    // Kinds outside 0..6 give an empty string instead of reading past the table, so kind 7 or -1
    // yields QString().
    return kind >= 0 && kind <= 6 ? QString::fromLatin1(texts[kind]) : QString();
}

BoardConfigDialog::BoardConfigDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(u"fConfiguracion"_s);
    setWindowTitle(u"Configuracion"_s);
    setModal(true);
    // These default hooks open real dialogs. The pages reach them only through lambdas that read
    // the member at call time, so a replacement assigned after construction still takes effect.
    ShowLimites = [](NumericLimitsDialog& d) { return d.exec() == QDialog::Accepted; };
    ChooseFile = [this](const QString& current, bool save) {
        // The save case passes DontConfirmOverwrite, so choosing an existing file asks no question
        // here.
        return save ? QFileDialog::getSaveFileName(this, QString(), current, ValuesFileFilter(), nullptr,
                                                   QFileDialog::DontConfirmOverwrite)
                    : QFileDialog::getOpenFileName(this, QString(), current, ValuesFileFilter());
    };
    auto* l = new QVBoxLayout(this);
    pcConfiguracion = named(new QTabWidget(this), "pcConfiguracion");
    // The tabs go into ScreenFit's scrolling content, while the button row below is added straight
    // to the outer layout l.
    ScreenFit::ScrollingContent(this, l)->addWidget(pcConfiguracion);
    bAceptar = named(new QPushButton(u"Aceptar"_s), "bAceptar");
    bCancelar = named(new QPushButton(u"Cancelar"_s), "bCancelar");
    bCancelar->setAutoDefault(false); // Enter stays "Aceptar"
    bAceptar->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bCancelar);
    buttons->addWidget(bAceptar);
    l->addLayout(buttons);
    // Aceptar only asks to close; the store happens in closeEvent, which can refuse the close.
    connect(bAceptar, &QPushButton::clicked, this, &QWidget::close);
    // The one way out that stores nothing: the caller leaves the board and its file as they were.
    // Every other way (Aceptar, the close box, Escape) stores, as the operators expect.
    connect(bCancelar, &QPushButton::clicked, this, [this] {
        // Record is not written by this handler, and Cancelled tells the caller to store nothing.
        // The tone is stopped and the lists cleared here, as they are after a store.
        Cancelled = true;
        tsAlarmas->StopTone();
        clearLists();
        done(QDialog::Rejected);
    });

    // The pages, in the order of their tabs.
    auto own = [this](auto* w, const char* name, const QString& caption) {
        pcConfiguracion->addTab(named(w, name), caption);
        return w;
    };
    // The lambda returns SerialDevices as it is when the page calls it, not as it was at
    // construction.
    tsComunicacion = own(new CommunicationPage(Record, [this] { return SerialDevices; }), "tsComunicacion",
                         u"Comunicacion"_s);
    // The files page and the goal-file page ask for a file to open (save false); the digger page
    // below asks for a file to write.
    tsArchivos = own(new FilesPage([this](const QString& current) { return ChooseFile(current, false); }),
                     "tsArchivos", u"Archivos"_s);
    tsReloj = own(new ClockSettingsPage, "tsReloj", u"Reloj"_s);
    tsAlarmas = own(new AlarmsPage(Record), "tsAlarmas", u"Reloj-Alarmas"_s);
    tsRljMultiReg = own(new RegionsPage, "tsRljMultiReg", u"Reloj Multiregion"_s);
    tsAlfanum = own(new TextsPage, "tsAlfanum", u"Alfanumericos"_s);
    tsNumEnteros = own(new NumericPage, "tsNumEnteros", u"Numericos"_s);
    tsLimitesNum =
        own(new NumericLimitsPage(Record, [this](NumericLimitsDialog& d) { return ShowLimites(d); }),
            "tsLimitesNum", u"Limites Numericos"_s);
    tsDisplay = own(new DisplayPage, "tsDisplay", u"Display"_s);
    tsMetAct = own(new GoalActualPage(Record), "tsMetAct", u"Meta-Actual"_s);
    tsMetActAuto =
        own(new GoalFilePage([this](const QString& current) { return ChooseFile(current, false); }),
            "tsMetActAuto", u"Meta-Actual Archivo"_s);
    tsDigger = own(new DiggerPage([this](const QString& current) { return ChooseFile(current, true); }),
                   "tsDigger", u"Digger"_s);
    tsContador = own(new DayCounterPage(Record), "tsContador", u"Contador"_s);
    tsTimer = own(new ChronometerPage, "tsTimer", u"Timer"_s);
    tsRelojAlfa = own(new ClockTextPage, "tsRelojAlfa", u"Reloj Alfa"_s);

    // Aceptar stays disabled for as long as the alarms page reports that it is editing.
    connect(tsAlarmas, &AlarmsPage::EditingChanged, bAceptar,
            [this](bool editing) { bAceptar->setEnabled(!editing); });
    // Tab moves into and out of a table as from any other control; the arrows move inside it.
    for (QTableWidget* t : findChildren<QTableWidget*>())
        t->setTabKeyNavigation(false);
    resize(660, 600);
}

// ---- Load -----------------------------------------------------------------------------------

void BoardConfigDialog::showEvent(QShowEvent* e) {
    // Loading before the base show means the first paint already has the right tabs and values.
    // Because it runs on every showing, a reused dialog reloads Record each time.
    FormShow();
    QDialog::showEvent(e);
}

// Hidden tabs are skipped, so the list follows the visibility set by the last FormShow.
QStringList BoardConfigDialog::ShownPages() const {
    QStringList out;
    for (int i = 0; i < pcConfiguracion->count(); ++i)
        if (pcConfiguracion->isTabVisible(i)) out << pcConfiguracion->tabText(i);
    return out;
}

void BoardConfigDialog::FormShow() {
    const BoardConfig& c = Record;
    const bool reloj = c.has(elReloj);
    auto show = [this](QWidget* page, bool on) {
        pcConfiguracion->setTabVisible(pcConfiguracion->indexOf(page), on);
    };
    show(tsComunicacion, true);
    show(tsArchivos, c.has(elAlfa) || c.has(elNum));
    // A clock board gets either this settings tab or the text-clock tab, chosen by RljAlfa, never
    // both.
    show(tsReloj, reloj && !c.RljAlfa);
    // Either alarm flag is enough to show the alarm tab.
    show(tsAlarmas, reloj && (c.ElemER & (erAlarmas | erAlarmasNw)));
    show(tsRljMultiReg, reloj && (c.ElemER & erMulti));
    show(tsAlfanum, c.has(elAlfa));
    show(tsNumEnteros, c.has(elNum));
    // The limits tab needs a non-zero NumLimites as well as the numeric element.
    show(tsLimitesNum, c.has(elNum) && c.NumLimites != 0);
    show(tsDisplay, c.has(elNum));
    show(tsMetAct, c.has(elMetAct));
    show(tsMetActAuto, c.has(elMetAct));
    show(tsDigger, c.has(elDigger));
    show(tsContador, c.has(elCont));
    show(tsTimer, c.has(elCrono));
    show(tsRelojAlfa, reloj && c.RljAlfa);
    // Each showing starts on the communication tab, the only one that is always visible.
    pcConfiguracion->setCurrentWidget(tsComunicacion);

    // Communication, texts, files, display, digger and alarms load whatever elements the board
    // has; the other pages load only for their own element.
    tsComunicacion->Load(c);
    tsAlfanum->Load(c);
    tsArchivos->Load(c);
    if (c.has(elNum)) {
        tsNumEnteros->Load(c);
        tsLimitesNum->Load(c);
    }
    if (c.has(elMetAct)) {
        tsMetActAuto->Load(c);
        tsMetAct->Load(c);
    }
    tsDisplay->Load(c);
    if (c.has(elReloj)) tsReloj->Load(c);
    if (c.has(elCont)) tsContador->Load(c);
    if (c.has(elCrono)) tsTimer->Load(c);
    tsDigger->Load(c);  // in every case
    tsAlarmas->Load(c); // every opening starts outside alarm editing, with no tone under test
    if (multiRegion(c)) tsRljMultiReg->Load(c);
}

// ---- Close and store ------------------------------------------------------------------------

// The dialog has no cancel: Escape takes the same way out as the close box and "Aceptar".
void BoardConfigDialog::reject() {
    close();
}

void BoardConfigDialog::closeEvent(QCloseEvent* e) {
    // When a check or conversion fails, the event is ignored and the dialog stays open; the
    // message has already been shown.
    if (!TryStore()) {
        e->ignore();
        return;
    }
    tsAlarmas->StopTone(); // a tone under test ends with the dialog, and the next board starts stopped
    e->accept();
    // Accepted becomes the exec result after a store, so every way out except Cancelar reports
    // Accepted.
    done(QDialog::Accepted);
}

bool BoardConfigDialog::TryStore() {
    // Every failing check shows its message; the checks after it still run.
    bool ok = true;
    if (Record.has(elMetAct) && !tsMetAct->CheckCycles()) ok = false;
    if (Record.has(elCrono) && !tsTimer->TimesConsistent()) {
        ErrorDisplay::Show(this, u"Hay uno o mas horarios no consistentes"_s);
        ok = false;
    }
    // The checks only gate the store; no page has written anything yet.
    if (!ok) return false;
    // storeInto works on a copy, so a QuorvelError thrown partway leaves Record unchanged and the
    // pages keep the operator's input.
    BoardConfig next = Record;
    try {
        storeInto(next); // every text is converted here, before the record changes
    } catch (const QuorvelError& e) {
        ErrorDisplay::Show(this, e.message());
        return false;
    }
    Record = next;
    clearLists();
    return true;
}

void BoardConfigDialog::clearLists() {
    tsContador->Clear();
    tsMetAct->Clear();
    tsComunicacion->Clear();
    tsAlarmas->Clear();
    tsRljMultiReg->Clear();
}

void BoardConfigDialog::storeInto(BoardConfig& c) {
    using Frames::ToInt;
    if (c.has(elAlfa)) {
        tsAlfanum->Store(c);
    }
    if (c.has(elNum)) {
        tsNumEnteros->Store(c);
    }
    tsDisplay->Store(c);  // after the numeric fields: their count is the one just stored
    tsArchivos->Store(c); // in every case: the numeric automatic reading
    if (c.has(elMetAct)) {
        tsMetAct->Store(c);
        tsMetActAuto->Store(c);
    }
    if (c.has(elReloj)) tsReloj->Store(c);
    if (c.has(elCont)) tsContador->Store(c);
    if (c.has(elCrono)) tsTimer->Store(c);
    tsComunicacion->Store(c); // its checks after the other pages', as the operator reads the tabs
    // Alarms store for every clock board, including one whose alarm tab was hidden because neither
    // alarm flag was set.
    if (c.has(elReloj)) tsAlarmas->Store(c);
    if (multiRegion(c)) tsRljMultiReg->Store(c);
    tsDigger->Store(c); // in every case
    // Set on every store, replacing whatever value the record held.
    c.AutoSyncInterval = 3600000;
}
