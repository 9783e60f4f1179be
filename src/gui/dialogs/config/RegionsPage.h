#pragma once
#include "gui/dialogs/config/ConfigPage.h"

#include <QStringList>

class QTableWidget;

// "Reloj Multiregion": the name and time zone of each region the clock shows. The regions'
// addresses are on the "Comunicacion" page, which the dialog keeps.
class RegionsPage : public ConfigPage {
    Q_OBJECT
public:
    explicit RegionsPage(QWidget* parent = nullptr);
    void Load(const BoardConfig& c) override;
    void Store(BoardConfig& c) override;
    void Clear(); // the list goes; the next opening fills it again
    // The zone names offered, read when a multi-region board is loaded; empty until then.
    const QStringList& Zones() const { return m_zones; }

private:
    QStringList m_zones;
    QTableWidget* vleZonaHoraria;
};
