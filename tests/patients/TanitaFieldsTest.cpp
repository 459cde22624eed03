#include "patients/TanitaFields.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "patients/TanitaReader.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {
std::string s(const QString& text) { return text.toStdString(); }
QString item(const QString& reg, const char* name) { return GetRegStr(reg, QString::fromLatin1(name)); }
} // namespace

TEST(TanitaCatalogue, HoldsTheEntriesInOrderAndBuildsOnce)
{
    std::vector<tCamposTanita> campos;
    LlenarCamposTanitaTRV(campos, QStringLiteral("Masa Magra"));
    LlenarCamposTanitaTRV(campos);
    ASSERT_EQ(campos.size(), 256u);
    EXPECT_EQ(s(campos[0].CampoTanita), "MO");
    EXPECT_EQ(s(campos[9].CampoOrvane), "Peso");
    EXPECT_EQ(s(campos[9].TextoOrvane), "Peso"); // caption defaults to the item
    EXPECT_EQ(s(campos[0].TextoOrvane), "Model number"); // then to the analyser caption
    EXPECT_EQ(s(campos[53].TextoOrvane), "Masa Magra");
    EXPECT_EQ(s(campos[54].TextoOrvane), "% Masa Magra");
    EXPECT_EQ(s(campos[133].CampoTanita), "ZF");
    EXPECT_EQ(s(campos[134].CampoTanita), "aR");
    EXPECT_EQ(s(campos[134].TextoTanita), "Right Leg R (1kHz)");
    EXPECT_EQ(s(campos[255].CampoTanita), "CS");
    EXPECT_FALSE(campos[255].Visible);

    QSet<QString> codes;
    for (const tCamposTanita& e : campos)
        if (!e.CampoTanita.isEmpty()) {
            EXPECT_FALSE(codes.contains(e.CampoTanita)) << s(e.CampoTanita);
            codes.insert(e.CampoTanita);
        }
    const auto find = [&](const char* code) {
        for (const tCamposTanita& e : campos)
            if (e.CampoTanita == QLatin1String(code))
                return e;
        return tCamposTanita{};
    };
    EXPECT_EQ(s(find("RR").CampoOrvane), "RLimp");
    EXPECT_EQ(s(find("Rl").TextoOrvane), "Left Arm R (50kHz)");
    EXPECT_EQ(s(find("pF").TextoTanita), "Phase angle RL-LL (50kHz)");
    EXPECT_EQ(s(find("pF").Unidad), "°");
    EXPECT_EQ(s(find("UF").TextoTanita), "RL-LL R (6.25KHz)");
    EXPECT_EQ(s(find("R100la").TextoTanita), "Left Arm R (100kHz)");
    EXPECT_EQ(s(find("jM").TextoTanita), "RL-RA X (1000kHz)");
}

TEST(TanitaLine, FieldFromSerialString)
{
    const QString line = QStringLiteral("MO,\"MC-780MA\",ID,\"0000000912345678\",Wk,70.5,CS,4F");
    EXPECT_EQ(s(GetTanitaFieldFromSerialString(QStringLiteral("ID"), line)), "0000000912345678");
    EXPECT_EQ(s(GetTanitaFieldFromSerialString(QStringLiteral("Wk"), line)), "70.5");
    EXPECT_EQ(s(GetTanitaFieldFromSerialString(QStringLiteral("MO"), line)), "");
    EXPECT_EQ(s(GetTanitaFieldFromSerialString(QStringLiteral("CS"), line)), "");
    EXPECT_EQ(s(GetTanitaFieldFromSerialString(QStringLiteral("wk"), line)), "");
}

TEST(TanitaLine, StoredLineReaders)
{
    EXPECT_DOUBLE_EQ(GetTanitaFieldFromSerial(QStringLiteral("pF"), QStringLiteral("MO#x#pF#6,2#CS#1")), 6.2);
    EXPECT_EQ(GetTanitaFieldFromSerial(QStringLiteral("pF"), QStringLiteral("MO#x#CS#1")), 0);
    EXPECT_EQ(GetTanitaFieldFromSerial(QStringLiteral("pF"), QStringLiteral("MO#x#pF#6.2")), 0);
    EXPECT_DOUBLE_EQ(GetTanitaFieldFromSerial(QStringLiteral("SL"), QStringLiteral("#Sl#1#SL#2#")), 2);

    // Older stored InBody lines and the form the mapping writes are read by position.
    EXPECT_DOUBLE_EQ(GetTanitaFieldByIndex(QStringLiteral("12002008#M#179.0#"), 3), 179);
    EXPECT_EQ(GetTanitaFieldByIndex(QStringLiteral("12002008#M#179.0#"), 9), 0);
    EXPECT_EQ(GetTanitaFieldByIndex(QString(), 1), 0);
    QStringList fields = {QStringLiteral("012002008"), QStringLiteral("M"), QStringLiteral("179.0")};
    while (fields.size() < 488)
        fields << QStringLiteral("1");
    EXPECT_DOUBLE_EQ(GetTanitaFieldByIndex(fields.join(u'#'), 3), 179);
    // A short Tanita positional line also starts with "0" and is not InBody.
    EXPECT_EQ(GetTanitaFieldByIndex(QStringLiteral("0#2#00179#086.9#504"), 3), 0);
}

TEST(TanitaLine, PersonalDataLimits)
{
    struct Case { const char* edad; const char* altura; const char* ropa; const char* start; };
    const Case cases[] = {{"4", "170", "1", "La edad no parece válida \"4\""},
                          {"151", "170", "1", "La edad no parece válida"},
                          {"x", "170", "1", "La edad no parece válida"},
                          {"40", "49", "1", "La Altura no parece válida \"49\""},
                          {"40", "251", "1", "La Altura no parece válida"},
                          {"40", "170", "11", "El Peso de la Ropa no parece válido \"11\""},
                          {"40", "170", "-1", "El Peso de la Ropa no parece válido"},
                          {"5", "50", "0", ""},
                          {"150", "250,5", "10", "La Altura"},
                          {"150", "250", "10", ""}};
    for (const Case& c : cases) {
        int edad = 0;
        double altura = 0, ropa = 0;
        const QString error = ValidaDatosTanita(QString::fromUtf8(c.edad), QString::fromUtf8(c.altura),
                                                QString::fromUtf8(c.ropa), edad, altura, ropa);
        if (*c.start) {
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.start))) << c.edad << " " << c.altura << " " << c.ropa;
        }
        if (!*c.start) {
            EXPECT_TRUE(error.isEmpty()) << s(error);
        }
    }
}

TEST(TanitaLine, IpValidationAndCommandLine)
{
    EXPECT_EQ(s(ValidaIpSerial2Wifi(QStringLiteral("192.168.1"))), "Invalid IP: Param4");
    EXPECT_EQ(s(ValidaIpSerial2Wifi(QStringLiteral("a.168.1.4"))), "Invalid IP: Param1");
    EXPECT_EQ(s(ValidaIpSerial2Wifi(QStringLiteral("192.168.01.5"))),
              "Invalid IP: \"192.168.01.5\", required format 123.456.789.123");
    EXPECT_EQ(s(ValidaIpSerial2Wifi(QStringLiteral(" 192.168.1.5 "))), "");
    EXPECT_EQ(TcpConnectTimeoutFromCommandLine(QStringLiteral("q11 /Debug /TcpConnectTimeout 300 /x")), 300);
    EXPECT_EQ(TcpConnectTimeoutFromCommandLine(QStringLiteral("q11 /Debug")), -1);
}

TEST(TanitaLine, InBodyFrameText)
{
    const QByteArray frame = QByteArray("\x02") + "d" + '\x1b' + "170.0" + '\x1b' + '\x03';
    EXPECT_EQ(s(InBodyFrameText(frame, false)), "$2d|170.0|$3");
    EXPECT_EQ(s(InBodyFrameText(QByteArray("\x02") + "0\t1" + '\x03', true)), "$20|1$3");
}

TEST(TanitaMapping, KeyValueLineFirstOccurrenceAndCase)
{
    QString reg = QStringLiteral("|TipoEquipo:8|IndiceMuscular:7|AEC:9,5|");
    const QString line = QStringLiteral(
        "{0,16,~0,1,MO,\"MC-780MA\",Wk,80.0,FW,25.0,fW,20.0,Wk,99.9,sW,0,UF,490.6,VF,-36.6,RF,392.0,XF,-68.8,CS,4F\r\n");
    ProcesaResultadoTanita(reg, line, QStringLiteral("\"MC-780MA\""), BioPatient{});
    EXPECT_EQ(s(item(reg, "Peso")), "80");
    EXPECT_EQ(s(item(reg, "PorFat")), "25");
    EXPECT_EQ(s(item(reg, "MG")), "20");
    EXPECT_EQ(s(item(reg, "IndiceMuscular")), "0,001"); // a score of 0 is stored
    EXPECT_EQ(s(item(reg, "AEC")), "9,5");             // not reported: untouched
    // The 6.25 kHz values keep their own codes; the phase angle is added once.
    const QString serial = item(reg, "Serial");
    EXPECT_TRUE(serial.contains(QStringLiteral("#UF#490.6#VF#-36.6#")));
    EXPECT_TRUE(serial.contains(QStringLiteral("#pF#-10#CS#"))) << s(serial);
    EXPECT_EQ(s(item(reg, "CalidadMuscular")), "100");
    const QString again = reg;
    CalculaLoQuePuedas(reg, BioPatient{});
    EXPECT_EQ(s(item(reg, "Serial")), s(item(again, "Serial")));
}

TEST(TanitaMapping, PositionalLayouts)
{
    QString reg;
    const QString shortLine = QStringLiteral("0,2,00179,086.9,504,24.0,20.9,66.0,48.3,32,27.1,8135");
    ProcesaResultadoTanita(reg, shortLine, QString(), BioPatient{});
    EXPECT_EQ(s(item(reg, "Serial")), "0#2#00179#086.9#504#24.0#20.9#66.0#48.3#32#27.1#8135");
    EXPECT_EQ(s(item(reg, "TipoCuerpo")), "0");
    EXPECT_EQ(s(item(reg, "Altura")), "179");
    EXPECT_EQ(s(item(reg, "Peso")), "86,9");
    EXPECT_EQ(s(item(reg, "Impedancia")), "504");
    EXPECT_EQ(s(item(reg, "MG")), "20,9");
    EXPECT_EQ(s(item(reg, "MLG")), "66");
    EXPECT_EQ(s(item(reg, "ACT")), "48,3");
    EXPECT_EQ(s(item(reg, "IMC")), "27,1");
    EXPECT_EQ(s(item(reg, "MB")), "1944");

    // Segmental layout (over 200 characters): 26 more fields; muscle and bone replaced.
    QStringList f = {QStringLiteral("\"12/05/2020\""), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("180.0"),
                     QStringLiteral("80.0"), QStringLiteral("20.0"), QStringLiteral("16.0"), QStringLiteral("64.0"),
                     QStringLiteral("45.0"), QStringLiteral("9"), QStringLiteral("24.7"), QStringLiteral("8000")};
    const char* seg[] = {"500", "250", "251", "300", "301", "20", "2.0", "8.0", "7.5", "20", "2.0", "8.0", "7.5",
                         "25", "1.0", "3.0", "2.8", "25", "1.0", "3.0", "2.8", "18", "8.0", "30.0", "28.4", "7"};
    for (const char* v : seg)
        f << QString::fromLatin1(v);
    QString longLine = f.join(u',');
    while (longLine.size() <= 200)
        longLine += QStringLiteral(",0000000000");
    QString reg2 = QStringLiteral("|MasaMuscular:1|MasaOsea:1|");
    ProcesaResultadoTanita(reg2, longLine, QString(), BioPatient{});
    EXPECT_EQ(s(item(reg2, "TipoCuerpo")), "2");
    EXPECT_EQ(s(item(reg2, "Impedancia")), "500");
    EXPECT_EQ(s(item(reg2, "trpmm")), "28,4");
    EXPECT_EQ(s(item(reg2, "PorGrasaVisceral")), "7");
    EXPECT_EQ(s(item(reg2, "MasaMuscular")), "49");
    EXPECT_EQ(s(item(reg2, "MasaOsea")), "15");

    // A line of exactly 200 characters follows the short layout.
    QString exact = shortLine + QStringLiteral(",");
    exact += QString(200 - exact.size(), u'0');
    ASSERT_EQ(exact.size(), 200);
    QString reg3;
    ProcesaResultadoTanita(reg3, exact, QString(), BioPatient{});
    EXPECT_EQ(s(item(reg3, "Impedancia")), "504");
}

TEST(TanitaMapping, InBodyLine)
{
    QStringList f;
    for (int i = 0; i < 488; ++i)
        f << QStringLiteral("0");
    f[0] = QStringLiteral("$2d0");
    f[1] = QStringLiteral("12002008");
    f[2] = QStringLiteral("M");
    f[3] = QStringLiteral("179.0");
    f[5] = QStringLiteral("80.5");
    f[17] = QStringLiteral("16.1");
    f[361] = QStringLiteral("280.4");
    f[487] = QStringLiteral("$3");
    const QString line = f.join(u'|');
    QString reg = QStringLiteral("|TipoEquipo:10|");
    ProcesaResultadoTanita(reg, line, QString(), BioPatient{});
    const QString serial = item(reg, "Serial");
    EXPECT_TRUE(serial.startsWith(QStringLiteral("012002008#M#179.0#")));
    EXPECT_EQ(s(item(reg, "Altura")), "179");
    EXPECT_EQ(s(item(reg, "Peso")), "80,5");
    EXPECT_EQ(s(item(reg, "RLimp")), "280,4");
    EXPECT_EQ(s(item(reg, "WeightControl")), "0,01");
    EXPECT_DOUBLE_EQ(GetTanitaFieldByIndex(serial, 5), 80.5);

    QString reg0 = QStringLiteral("|TipoEquipo:0|");
    ProcesaResultadoTanita(reg0, line, QString(), BioPatient{});
    EXPECT_EQ(s(item(reg0, "WeightControl")), "0");
    EXPECT_TRUE(item(reg0, "iMMk").isEmpty()); // no muscle indices for InBody
}

TEST(TanitaDerivations, FromWeightAndFat)
{
    QString reg = QStringLiteral("|Peso:80|MG:20|");
    CalculaLoQuePuedas(reg, BioPatient{});
    EXPECT_EQ(s(item(reg, "PorFAT")), "25,00");
    EXPECT_EQ(s(item(reg, "MLG")), "60,00");
    EXPECT_EQ(s(item(reg, "MLGratio")), "75,00");
    EXPECT_EQ(s(item(reg, "SMMe")), "33,96");
    const QString once = reg;
    CalculaLoQuePuedas(reg, BioPatient{});
    EXPECT_EQ(s(reg), s(once));

    QString fromPercent = QStringLiteral("|Peso:80|PorFAT:25|");
    CalculaLoQuePuedas(fromPercent, BioPatient{});
    EXPECT_EQ(s(item(fromPercent, "MG")), "20,00");
    EXPECT_EQ(s(item(fromPercent, "MLGratio")), "75,00");

    QString none = QStringLiteral("|MG:20|Serial:a#b|");
    EXPECT_EQ(s(CalculaLoQuePuedas(none, BioPatient{})), "a#b");
    EXPECT_EQ(s(none), "|MG:20|Serial:a#b|");
}

TEST(TanitaDerivations, ReplacedValuesMuscleIndicesAndAge)
{
    // Muscle indices for the models the protocol names ("MC-980MA"), replaced each run.
    QString reg = QStringLiteral("|Peso:80|Altura:200|MasaMuscular:50|PorMasaMuscular:1|lapmm:2|rapmm:2|llpmm:8"
                                 "|rlpmm:8|MLG:60|Serial:MO#\"MC-980MA\"#CS#0|");
    CalculaLoQuePuedas(reg, BioPatient{});
    EXPECT_EQ(s(item(reg, "PorMasaMuscular")), "62,5");
    EXPECT_EQ(s(item(reg, "SMM")), "20");
    EXPECT_EQ(s(item(reg, "iMMm2")), "12,5");
    EXPECT_EQ(s(item(reg, "iMMsKk")), "0,25");
    QString dc = QStringLiteral("|Peso:80|Altura:200|MasaMuscular:50|Serial:MO#\"DC-360\"#CS#0|");
    CalculaLoQuePuedas(dc, BioPatient{});
    EXPECT_TRUE(item(dc, "iMMm2").isEmpty());

    // Hand-held analyser: the phase angle from RA/XA.
    QString hand = QStringLiteral("|Peso:80|Serial:MO#\"DC-13C\"#RA#500#XA#-50#CS#0|");
    CalculaLoQuePuedas(hand, BioPatient{});
    EXPECT_TRUE(item(hand, "Serial").contains(QStringLiteral("#pF#-5.7#CS#")));

    // Basal metabolism with the age at the record's date.
    BioPatient p;
    p.esMasculino = true;
    p.fechaNacimiento = EncodeDate(1980, 6, 1);
    QString old = QStringLiteral("|Peso:80|Altura:180|");
    SetRegDate(old, QStringLiteral("Fecha"), EncodeDate(2000, 6, 2));
    CalculaLoQuePuedas(old, p);
    // 66.4 + 13.7*80 + 5*180 - 6.8*20 = 1926.4
    EXPECT_EQ(s(item(old, "MB")), "1926");
}
