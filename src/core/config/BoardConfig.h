#pragma once
#include "core/config/DateTimeText.h"

#include <QString>
#include <array>
#include <cassert>
#include <cstdint>

// An array indexed Lo..Hi as the board files and frames number their items (fields from 1,
// hours from 0). A plain value: copies and compares element by element.
template <typename T, int Lo, int Hi> struct IdxArray {
    static constexpr int low = Lo;
    static constexpr int high = Hi;
    std::array<T, Hi - Lo + 1> items{};

    T& operator[](int i) {
        assert(i >= Lo && i <= Hi);
        return items[static_cast<size_t>(i - Lo)];
    }
    const T& operator[](int i) const {
        assert(i >= Lo && i <= Hi);
        return items[static_cast<size_t>(i - Lo)];
    }
    bool operator==(const IdxArray&) const = default;
};

// Element bits of Elem.
enum : uint8_t {
    elAlfa = 0x01,
    elNum = 0x02,
    elCont = 0x04,
    elReloj = 0x08,
    elCrono = 0x10,
    elMetAct = 0x20,
    elDigger = 0x40,
    elCentral = 0x80,
};
// Element bits of ElemES.
enum : uint8_t {
    esSemaf = 0x04,
    esContSec1 = 0x08,
    esContSec2 = 0x10,
};
// Element bits of ElemER (meaningful only with elReloj).
enum : uint16_t {
    erAlarmas = 0x001,
    erAlarmasNw = 0x008,
    erAlfa16x32 = 0x010,
    erAlfa16x64 = 0x020,
    erAlfa16x96 = 0x040,
    erAlfaMask = 0x070,
    erMulti = 0x080,
    erReuniones = 0x100,
};
// Element bits of ElemEL.
enum : uint16_t {
    elLed = 0x001,
    elLedRow1 = 0x002,
    elLedRow2 = 0x004,
    elLedRow3 = 0x008,
    elLedRow4 = 0x010,
    elLedW40 = 0x020,
    elLedW80 = 0x040,
    elLedW120 = 0x080,
    elLedW160 = 0x100,
    elLedMono = 0x200,
    elLedMulti = 0x400,
    elLedAltFormat = 0x800,
};

constexpr int kMaxLineas = 8;
constexpr int kMaxColumnas = 9;
constexpr int kMaxCampos = 50;
constexpr int kMaxCiclos = 9;
constexpr int kMaxMetaSets = 3;
constexpr int kMaxDSA = 5;
constexpr int kMaxAlarmas = 30;
constexpr int kMaxZonas = 20;
constexpr int kMaxReuniones = 4;
constexpr int kMaxTemas = 24;

// One numeric field: its name and its number of digits (held as text, converted where used).
struct FieldSet {
    QString Nom;
    QString Dig;
    bool operator==(const FieldSet&) const = default;
};

struct Cycle {
    DateTimeValue CicloI = 0; // start time
    DateTimeValue CicloF = 0; // end time; 1.0 is 24:00
    bool CicloIt = false;     // the cycle starts a shift
    bool CicloFt = false;     // the cycle ends a shift
    bool isEmpty() const { return CicloI == 0 && CicloF == 0; }
    bool operator==(const Cycle&) const = default;
};

struct GoalActualSet {
    int MetaDinam = 0;
    int MetaMode = 0;
    int IncAct = 0;
    bool PorSenal = false;
    int Ambar = 0;
    int Verde = 0;
    IdxArray<int, 0, 23> Meta;
    IdxArray<Cycle, 1, kMaxCiclos> Ciclo;
    bool operator==(const GoalActualSet&) const = default;
};

struct DayCounter {
    int Valor = 0;
    bool Hasold = false;
    int Old = 0;
    bool Hashrsmin = false;
    DateTimeValue Hrsmin = 0;
    QString Txt;
    bool operator==(const DayCounter&) const = default;
};

struct Alarm {
    QString Nom;
    DateTimeValue Alrm = 0;
    uint8_t Dias = 0; // 1 Monday, 2 Tuesday, 4 Wednesday ... 64 Sunday
    int Tiempo = 0;
    int Mode = 0;
    bool isEmpty() const { return Alrm == 0 && Dias == 0; }
    bool operator==(const Alarm&) const = default;
};

struct ZoneEntry {
    QString N; // caption of the region
    QString R; // display name of its time zone, "(UTC-06:00) City"
    bool operator==(const ZoneEntry&) const = default;
};

struct MeetingTopics {
    QString TemaNom;
    int TemaDur = 0;
    bool operator==(const MeetingTopics&) const = default;
};

struct Meeting {
    QString Nom;
    DateTimeValue Hora = 0;
    IdxArray<MeetingTopics, 1, kMaxTemas> Temas;
    bool operator==(const Meeting&) const = default;
};

// Everything a board file says about one board.
struct BoardConfig {
    // Element sets
    uint8_t Elem = 0;
    uint8_t ElemES = 0;
    uint16_t ElemER = 0;
    uint16_t ElemEL = 0;

    // Identity and place
    QString Nombre;
    QString DisplNombre;
    QString MacAddr;
    QString BoardDir; // not stored in the file

    // Communication
    int Interfase = 0; // 0 Serial, 1 TCP/IP, 2 Internet
    int puerto = 0;    // 0 = COM1 ... 19 = COM20
    int bps = 0;       // 0 = 2400, 1 = 4800, 2 = 9600
    int grupo = 0;
    QString ipa;
    bool dhcp = false;
    int ippuerto = 0;
    int iptout = 0;
    bool wifi = false;
    QString ssid;
    int seg = 0;
    int encrip = 0;

    // Alphanumeric lines
    int AlfaIniAdr = 0;
    int AnchoLinea = 0;
    int NumLineas = 0;
    int NumColumnas = 0;
    IdxArray<int, 1, kMaxColumnas> AnchoCol;
    IdxArray<int, 1, kMaxLineas> Color;
    IdxArray<int, 1, kMaxLineas> Font;

    // Numeric fields
    QString TitTab;
    QString NumUsrFile;
    int NumAutoRead = 0;
    int NumTmrAutoRd = 0;
    DateTimeValue NumHoraIni = 0;
    DateTimeValue NumFechaIni = 0;
    int NumCampos = 0;
    int NumRen = 0;
    int NumCol = 0;
    int NomUsar = 0;
    int NumIniAdr = 0;
    int NumLimites = 0;
    IdxArray<QString, 1, kMaxCampos> CNom;
    IdxArray<QString, 1, kMaxCampos> CDig;
    int NumTitMaxWidth = 0;
    int NumMaxWidth = 0;
    IdxArray<QString, 1, kMaxCampos> NomRen;
    IdxArray<QString, 1, kMaxCampos> NomCol;
    IdxArray<QString, 1, kMaxCampos> LimA;
    IdxArray<QString, 1, kMaxCampos> LimB;
    IdxArray<QString, 1, kMaxCampos> ModoDisp;
    IdxArray<int, 1, kMaxCampos> LimTipo;
    IdxArray<double, 1, kMaxCampos> LimSR;
    IdxArray<double, 1, kMaxCampos> LimSA;
    IdxArray<double, 1, kMaxCampos> LimIA;
    IdxArray<double, 1, kMaxCampos> LimIR;
    IdxArray<double, 1, kMaxCampos> MaxVal;
    IdxArray<int, 1, kMaxCampos> Decim;

    // Meta-actual
    int MAs = 0;
    QString MAUsrFile;
    int MAAutoRead = 0;
    int MATmrAutoRd = 0;
    DateTimeValue MAHoraIni = 0;
    DateTimeValue MAFechaIni = 0;
    int MANumCampos = 0;
    int MANumRen = 0;
    int MANumCol = 0;
    IdxArray<QString, 1, kMaxCampos> MANom;
    IdxArray<QString, 1, kMaxCampos> MADig;
    int MANumTitMaxWidth = 0;
    int MANumMaxWidth = 0;
    IdxArray<QString, 1, kMaxCampos> MANomRen;
    int IncMet = 0;
    int IncAct = 0;
    bool ActPorSenal = false;
    int Ambar = 0;
    int Verde = 0;
    int MetaDinam = 0;
    int MetaMode = 0;
    IdxArray<int, 0, 23> Meta;
    IdxArray<Cycle, 1, kMaxCiclos> Ciclo;
    IdxArray<GoalActualSet, 1, kMaxMetaSets> MetaSet;
    bool SincRel = false; // from the general settings, not the board file

    // Day counter
    int MultiDSA = 0;
    int ContAddr = 0;
    bool Semaf = false;
    int Dig = 0;
    bool ProgHr = false;
    int Valor = 0;
    int ValorContSec1 = 0;
    int ValorContSec2 = 0;
    int Ant = 0;
    bool HayAnt = false;
    bool ContHrsMin = false;
    DateTimeValue HrsMin = 0;
    QString ContTxt;
    QString Cont1Txt;
    QString Cont2Txt;
    IdxArray<DayCounter, 1, kMaxDSA> DSA;

    // Chronometer
    int ProgreRegre = 0;
    bool Colores = false;
    bool GoNeg = false;
    int CroColor = 0;
    DateTimeValue TimeVde = 0;
    DateTimeValue TimeAma = 0;
    DateTimeValue TimeRjo = 0;
    DateTimeValue TimeRegre = 0;

    // Clock
    int ModoReloj = 0;
    int Tiempohora = 0;
    int Tiempofecha = 0;
    int Tiempotemp = 0;
    int Ajsttemp = 0;
    int AutoSync = 0;
    int RateAutoSync = 0;
    int DiaAutoSync = 0;
    int SemAutoSync = 0;
    bool SyncDone = false;
    int AutoSyncInterval = 0; // not stored; 3600000 once a record is read
    int RljAddr = 0;
    bool RljAlfa = false; // derived from ElemER
    int Tiempo = 0;
    int Mode = 0;
    IdxArray<Alarm, 1, kMaxAlarmas> Alarma;
    int MultiNumero = 0;
    IdxArray<ZoneEntry, 1, kMaxZonas> Zona;
    int ReuNumero = 0;
    IdxArray<Meeting, 1, kMaxReuniones> Reunion;

    // LED text display
    bool MuestraHora = false;
    int LedAddr = 0;

    // Display mode
    int ModoDisplay = 0;

    // Digger
    QString DiggFile;
    bool DiggAuto = false;
    int DiggTmrAuto = 0;
    DateTimeValue DiggHoraIni = 0;
    DateTimeValue DiggFechaIni = 0;
    bool DiggAgrega = false;
    bool DiggEstampa = false;

    // Semaphore
    int SemafValor = 0;

    bool has(uint8_t elemBit) const { return (Elem & elemBit) != 0; }
    FieldSet Campo(int i) const { return {CNom[i], CDig[i]}; }
    FieldSet MACampo(int i) const { return {MANom[i], MADig[i]}; }

    bool operator==(const BoardConfig&) const = default;
};

// Clears the numeric element as reading a board without numeric fields does; names, limits
// and NumLimites keep what they held.
void NumericReset(BoardConfig& cfg, DateTimeValue now);
