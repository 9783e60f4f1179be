/*
 * Clears the numeric element's settings and stamps its start time and date with now.
 */
#include "core/config/BoardConfig.h"

void NumericReset(BoardConfig& cfg, DateTimeValue now) {
    cfg.TitTab.clear();
    cfg.NumUsrFile.clear();
    cfg.NumAutoRead = 0;
    cfg.NumTmrAutoRd = 0;
    cfg.NumHoraIni = now;
    cfg.NumFechaIni = now;
    cfg.NumCampos = 0;
    cfg.NumRen = 0;
    cfg.NumCol = 0;
    cfg.NomUsar = 0;
    cfg.NumIniAdr = 0;
}
