/*
 * Builds two columns of radio buttons, one for the date format and one for the time format, each
 * button's id being its position in its list and the first, "Ninguno", starting checked. Nothing
 * here reads or writes a record, so the choices last only while the page lives.
 */
#include "gui/dialogs/config/ClockTextPage.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ClockTextPage::ClockTextPage(QWidget* parent) : ConfigPage(parent) {
    auto* v = new QVBoxLayout(this);
    rgFormatoFecha = named(new QButtonGroup(this), "rgFormatoFecha");
    rgFormatoHora = named(new QButtonGroup(this), "rgFormatoHora");
    // Ids run from 0 in list order; every list passed here is non-empty, so button(0) exists.
    auto column = [](const QString& caption, const char* name, QButtonGroup* group,
                     const QStringList& items) {
        auto* box = named(new QGroupBox(caption), name);
        auto* l = new QVBoxLayout(box);
        int i = 0;
        for (const QString& t : items) {
            auto* rb = new QRadioButton(t);
            group->addButton(rb, i++);
            l->addWidget(rb);
        }
        // Starts each column with one option checked, so checkedId is never -1.
        group->button(0)->setChecked(true);
        return box;
    };
    auto* h = new QHBoxLayout;
    h->addWidget(column(u"Formato Fecha"_s, "rgFormatoFecha", rgFormatoFecha,
                        {u"Ninguno"_s, u"VIE 05 MAR 2019"_s, u"05 MAR 2019"_s, u"05/03/2019"_s,
                         u"05-03-2019"_s, u"05/03/19"_s, u"05-03-19"_s}));
    h->addWidget(column(u"Formato Hora"_s, "rgFormatoHora", rgFormatoHora,
                        {u"Ninguno"_s, u"15:00"_s, u"15:00:50"_s, u"03:00 PM"_s, u"03:00:50 PM"_s}));
    v->addLayout(h);
    v->addStretch();
}
