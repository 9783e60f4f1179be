/*
 * Shows one table row per clock region, with a name cell and a combo of time zone names from
 * ListaZonasHorarias, read again on each Load and kept in m_zones for Zones(). Store writes the
 * names and zones back only for rows that exist and lie within the record's MultiNumero, and Clear
 * empties both the table and the list.
 */
#include "gui/dialogs/config/RegionsPage.h"
#include "core/config/ClockLists.h"
#include "gui/dialogs/DialogWidgets.h"

#include <QComboBox>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RegionsPage::RegionsPage(QWidget* parent) : ConfigPage(parent) {
    auto* v = new QVBoxLayout(this);
    vleZonaHoraria = table("vleZonaHoraria", {u"Nombre"_s, u"Zona Horaria"_s});
    vleZonaHoraria->setColumnWidth(0, 160);
    v->addWidget(vleZonaHoraria);
}

void RegionsPage::Load(const BoardConfig& c) {
    m_zones = ListaZonasHorarias();
    const int n = qBound(0, c.MultiNumero, kMaxZonas);
    vleZonaHoraria->setRowCount(n);
    for (int k = 1; k <= n; ++k) {
        vleZonaHoraria->setItem(k - 1, 0, new QTableWidgetItem(c.Zona[k].N));
        auto* zone = new QComboBox;
        zone->addItems(m_zones);
        if (!c.Zona[k].R.isEmpty() && zone->findText(c.Zona[k].R) < 0)
            zone->insertItem(0, c.Zona[k].R); // a name this system does not list is kept
        // An empty zone leaves the combo with no selection, so Store writes an empty text back.
        zone->setCurrentIndex(c.Zona[k].R.isEmpty() ? -1 : zone->findText(c.Zona[k].R));
        vleZonaHoraria->setCellWidget(k - 1, 1, zone);
    }
}

void RegionsPage::Store(BoardConfig& c) {
    for (int k = 1; k <= qMin(qBound(0, c.MultiNumero, kMaxZonas), vleZonaHoraria->rowCount()); ++k) {
        const QTableWidgetItem* name = vleZonaHoraria->item(k - 1, 0);
        c.Zona[k].N = name ? name->text() : QString();
        // A row without a combo leaves the record's zone as it was.
        if (auto* zone = qobject_cast<QComboBox*>(vleZonaHoraria->cellWidget(k - 1, 1)))
            c.Zona[k].R = zone->currentText();
    }
}

void RegionsPage::Clear() {
    vleZonaHoraria->setRowCount(0);
    m_zones.clear();
}
