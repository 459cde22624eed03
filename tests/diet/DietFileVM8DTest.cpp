// The diet text file of the previous generation (".VM8D"): round trips
// through the writer, the integrity line, both variants, the keys of the
// older files, and the mapping of the older bank with its substitutes. The
// files are written here with test keys of our own: real older files need the
// installation's keys.
#include "DietFileFixture.h"

#include "diet/DietFileVM8D.h"

#include "core/AesText.h"
#include "core/Errors.h"
#include "core/LegacyKeys.h"
#include "core/Scramblers.h"
#include "core/TextChecksums.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AnsiCodec.h"
#include "support/QStringPrinter.h"

namespace {

const QByteArray FormatKey = QByteArrayLiteral("A test format key, 29 chars..");

class DietFileVM8DTest : public DietFileFixture
{
protected:
    void SetUp() override
    {
        DietFileFixture::SetUp();
        writeKeys({QStringLiteral("ClaveVM8D=") + QString::fromLatin1(FormatKey),
                   QStringLiteral("ClaveScrambleStr=Test scramble key")});
        ini = std::make_unique<ini::IniFile>(path(QStringLiteral("Q11.ini")));
        ports.ini = ini.get();
        ports.ask = [this](const QString&, const QString& text, const QString& buttons) {
            questions << text + QStringLiteral(" [") + buttons.left(buttons.indexOf(u'=')) + u']';
            return answers.isEmpty() ? 0 : answers.takeFirst();
        };
        ports.chooseBank = [this] { return chosenBank; };
    }
    void TearDown() override { SetLegacyKeysFile(QString()); }

    void writeKeys(const QStringList& lines)
    {
        const QString file = path(QStringLiteral("claves.txt"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(u'\n').toUtf8());
        f.close();
        SetLegacyKeysFile(file);
    }

    // A diet with a name, notes and texts that need escaping.
    void fillWindowDiet()
    {
        vm->Dieta = diet(3);
        vm->Dieta.FechaInicio = Hoy;
        vm->Dieta.Edad = 41;
        vm->Dieta.Peso = 70;
        vm->Dieta.Familia = QStringLiteral("600,601");
        vm->Dieta.Exclusiones = QStringLiteral("R102.I503.");
        vm->Dieta.ComidasTextos = QStringLiteral("Desayuno\r\nComida");
        vm->Dieta.Platos[1][2].Nota = QStringLiteral("sin sal\r\npoco aceite | templado");
        vm->CCA = DietFile::newPremises();
        doc.NombrePaciente = QStringLiteral("José Ñúñez");
    }

    QByteArray writtenFile(const QString& rel)
    {
        CargarGuardarDietaNoABS(doc, *ctx, ports, rel, cgGuardar);
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void writeBytes(const QString& rel, const QByteArray& bytes)
    {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The integrity line for a text, as the older program wrote it.
    static QByteArray sealed(const QByteArray& text)
    {
        const QString check = QString::number(StrChecksum(AnsiToUnicode(text)));
        return text + "CheckSum2=" + UnicodeToAnsi(QStringLiteral("\u00C6") + EncryptStrAES(check.toLatin1(), FormatKey));
    }

    // A plain "VM8D" file naming an older bank.
    static QByteArray plainFile(const QString& bank, const QString& extraHeader = QString())
    {
        QString text = QStringLiteral("[Inicio]\r\nFormato=VM8D\r\n") + extraHeader + QStringLiteral("\r\n[Dieta]\r\nFechaInicio=46388\r\n")
                       + QStringLiteral("NombrePaciente=Ana\r\nDataBank.Fichero=") + bank
                       + QStringLiteral("\r\n\r\n[Comidas]\r\nComidasCount=1\r\nComida0=2\r\n\r\n[Platos]\r\nDiasCount=1\r\n")
                       + QStringLiteral("Plato0:0=10|100|150|0||0|0|\r\n\r\n[Final]\r\n");
        return sealed(UnicodeToAnsi(text));
    }

    void load(const QString& rel) { CargarGuardarDietaNoABS(doc, *ctx, ports, rel, cgCargar); }

    QString loadError(const QString& rel)
    {
        try {
            load(rel);
        } catch (const AppError& e) {
            return e.message();
        }
        return QStringLiteral("(loaded)");
    }

    std::unique_ptr<ini::IniFile> ini;
    OldDietPorts ports;
    QStringList questions;
    QList<int> answers;
    QString chosenBank;
};

TEST_F(DietFileVM8DTest, WrittenDietReadsBackWhole)
{
    fillWindowDiet();
    const QByteArray bytes = writtenFile(QStringLiteral("DietasCarpeta/Vieja.VM8D"));
    EXPECT_TRUE(bytes.startsWith("[Inicio]\r\nFormato=VM8D2\r\nEsDF=False\r\nPropietario="));
    EXPECT_TRUE(bytes.contains("\r\n[DataER]\r\n"));
    // The body is scrambled and the name enciphered: neither is in plain sight.
    EXPECT_FALSE(bytes.contains("NombrePaciente"));
    EXPECT_FALSE(AnsiToUnicode(bytes).contains(QStringLiteral("Ñúñez")));
    EXPECT_FALSE(bytes.endsWith("\r\n"));

    const DietFile::TypeLists before = DietFile::typeLists(vm->Dieta, vm->CCA);
    const TDieta_Q11 written = vm->Dieta;
    vm->Dieta = diet(1);
    doc = DietDocument{};
    load(QStringLiteral("DietasCarpeta/Vieja.VM8D"));

    const DietFile::TypeLists after = DietFile::typeLists(vm->Dieta, vm->CCA);
    EXPECT_EQ(after.ListaPlatos, before.ListaPlatos);
    EXPECT_EQ(after.ListaCCA, before.ListaCCA);
    EXPECT_EQ(after.ListaComidas, before.ListaComidas);
    EXPECT_EQ(doc.NombrePaciente, QStringLiteral("José Ñúñez"));
    EXPECT_EQ(vm->Dieta.Platos[1][2].Nota, written.Platos[1][2].Nota);
    EXPECT_EQ(vm->Dieta.ComidasTextos, written.ComidasTextos);
    EXPECT_EQ(vm->Dieta.Familia, written.Familia);
    EXPECT_EQ(vm->Dieta.Exclusiones, written.Exclusiones);
    EXPECT_EQ(vm->Dieta.FechaInicio, Hoy);
    EXPECT_EQ(vm->Dieta.Edad, 41);
    EXPECT_EQ(vm->Dieta.DataBank.Fichero, QStringLiteral("Test.VM11B"));
    EXPECT_EQ(vm->Dieta.DataBank.FileAge, DietFile::FileAge(bankPath(QStringLiteral("Test.VM11B"))));
    EXPECT_EQ(doc.FullFilePath, QStringLiteral("DietasCarpeta/Vieja.VM8D"));
    EXPECT_FALSE(doc.EsDietaFitness);
    EXPECT_TRUE(questions.isEmpty());

    // A week of it: the second week of a three-day diet is empty.
    CargarGuardarDietaNoABS(doc, *ctx, ports, QStringLiteral("DietasCarpeta/Semana2.VM8D"), cgGuardar, 2);
    load(QStringLiteral("DietasCarpeta/Semana2.VM8D"));
    EXPECT_EQ(vm->Dieta.GetNumDias(), 0);
    EXPECT_EQ(vm->Dieta.FechaInicio, Hoy + 7);
}

TEST_F(DietFileVM8DTest, AnyChangedCharacterFailsTheCheck)
{
    fillWindowDiet();
    const QByteArray good = writtenFile(QStringLiteral("DietasCarpeta/Vieja.VM8D"));
    const qsizetype body = good.indexOf("[DataER]\r\n") + 20;
    const qsizetype integrity = good.indexOf("CheckSum2=");
    const TDieta_Q11 shown = vm->Dieta;
    // The check value weighs each character by its position modulo 5: a
    // character at a multiple of five does not count, so the places changed
    // here lie elsewhere.
    for (qsizetype at : {qsizetype(3), qsizetype(13), body + 1, integrity - 3}) {
        if ((at + 1) % 5 == 0)
            --at;
        QByteArray bad = good;
        bad[at] = bad[at] == 'x' ? 'y' : 'x';
        writeBytes(QStringLiteral("DietasCarpeta/Mala.VM8D"), bad);
        EXPECT_EQ(loadError(QStringLiteral("DietasCarpeta/Mala.VM8D")), QStringLiteral("E9099ma: Invalid Checksum.")) << at;
    }
    // A damaged check value (a character of its first enciphered block), and
    // a plain file with one changed character.
    QByteArray damaged = good;
    const qsizetype valueAt = integrity + qsizetype(sizeof("CheckSum2=\xC6")) - 1 + 4;
    damaged[valueAt] = damaged[valueAt] == 'A' ? 'B' : 'A';
    writeBytes(QStringLiteral("DietasCarpeta/Mala.VM8D"), damaged);
    EXPECT_EQ(loadError(QStringLiteral("DietasCarpeta/Mala.VM8D")), QStringLiteral("E9099ma: Invalid Checksum."));
    QByteArray plain = plainFile(QStringLiteral("Test.VM8B"));
    plain.replace("Ana", "Ama");
    writeBytes(QStringLiteral("DietasCarpeta/Mala.VM8D"), plain);
    EXPECT_EQ(loadError(QStringLiteral("DietasCarpeta/Mala.VM8D")), QStringLiteral("E9099ma: Invalid Checksum."));
    // Nothing of a refused file reaches the window.
    EXPECT_EQ(DietFile::typeLists(vm->Dieta, vm->CCA).ListaPlatos, DietFile::typeLists(shown, vm->CCA).ListaPlatos);
}

TEST_F(DietFileVM8DTest, TheFirstIntegrityLineIsTheOneChecked)
{
    // A second integrity line, right for everything before it, does not
    // stand in for a wrong first one.
    const QByteArray first = "[Inicio]\r\nFormato=VM8D\r\n\r\n[Final]\r\nCheckSum2=\xC6" "AAAAAAAA\r\n";
    writeBytes(QStringLiteral("DietasCarpeta/Dos.VM8D"), sealed(first));
    EXPECT_EQ(loadError(QStringLiteral("DietasCarpeta/Dos.VM8D")), QStringLiteral("E9099ma: Invalid Checksum."));
    writeBytes(QStringLiteral("DietasCarpeta/Buena.VM8D"), plainFile(QStringLiteral("Test.VM8B")));
    load(QStringLiteral("DietasCarpeta/Buena.VM8D"));
    EXPECT_EQ(doc.NombrePaciente, QStringLiteral("Ana"));
    EXPECT_EQ(vm->Dieta.GetNumDias(), 1);
    EXPECT_EQ(vm->Dieta.Platos[0][0].Gramos, 150);
}

TEST(Vm8dKeyLines, ReadAsTheOlderReaderDid)
{
    const Vm8d::KeyLines lines(QStringLiteral("Formato=X\r\nA=1\r\nCca1=uno\r\nA=2\r\nCca10=diez\r\nB=a=b\r\nUltima=sin fin"));
    const struct
    {
        const char* key;
        std::optional<QString> value;
    } cases[] = {
        {"Formato", std::nullopt},          // the first line has no CR LF before it
        {"A", QStringLiteral("1")},         // the first one wins
        {"Cca1", QStringLiteral("uno")},    // a key is not a prefix of another
        {"Cca10", QStringLiteral("diez")},
        {"B", QStringLiteral("a=b")},
        {"Ultima", QString()},              // no line end after it: empty
        {"a", std::nullopt},                // letter case counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines.find(QString::fromLatin1(c.key)), c.value) << c.key;
}

TEST_F(DietFileVM8DTest, RefusalsNameWhatIsWrong)
{
    const QByteArray text = "[Inicio]\r\nFormato=VM7D\r\n\r\n[Final]\r\n";
    const struct
    {
        QByteArray bytes;
        QString error;
    } cases[] = {
        {text, QStringLiteral("E9090: CheckSum not found in \"%1\".")},
        {text + "CheckSum2=ABC", QStringLiteral("E9096: Checksum with no prefix.")},
        {sealed(text), QStringLiteral("El formato no es válido.\r\nVM7D:VM8D")},
    };
    for (const auto& c : cases) {
        writeBytes(QStringLiteral("DietasCarpeta/x.vm8d"), c.bytes);
        EXPECT_EQ(loadError(QStringLiteral("DietasCarpeta/x.vm8d")),
                  QString(c.error).replace(QStringLiteral("%1"), path(QStringLiteral("DietasCarpeta/x.vm8d")).toUpper()));
    }
    // Without the format key the file is refused naming the key; our own keys never read it.
    writeBytes(QStringLiteral("DietasCarpeta/x.vm8d"), plainFile(QStringLiteral("Test.VM8B")));
    writeKeys({QStringLiteral("ClaveScrambleStr=Test scramble key")});
    EXPECT_TRUE(loadError(QStringLiteral("DietasCarpeta/x.vm8d")).contains(QStringLiteral("ClaveVM8D")));
    SetLegacyKeysFile(QString());
    EXPECT_TRUE(loadError(QStringLiteral("DietasCarpeta/x.vm8d")).contains(QStringLiteral("FicheroClavesAntiguas")));
}

TEST_F(DietFileVM8DTest, FitnessFlagReadFromEsFitnessElseEsDF)
{
    const struct
    {
        QString header;
        bool fitness;
    } cases[] = {
        {QStringLiteral("EsDF=True\r\n"), true},
        {QStringLiteral("EsFitness=True\r\nEsDF=False\r\n"), true},
        {QStringLiteral("EsFitness=False\r\nEsDF=True\r\n"), false},
        {QString(), false},
    };
    const QByteArray scrambleKey = QByteArrayLiteral("Test scramble key");
    for (const auto& c : cases) {
        const QByteArray body = "\r\n[Dieta]\r\nNombrePaciente=Ana\r\nDataBank.Fichero=Test.VM8B\r\n";
        const QByteArray text = UnicodeToAnsi(QStringLiteral("[Inicio]\r\nFormato=VM8D2\r\n") + c.header
                                              + QStringLiteral("Propietario=1\r\n\r\n[DataER]\r\n"))
                                + ScrambleStr(body, 0, scrambleKey) + "[Final]\r\n";
        writeBytes(QStringLiteral("DietasCarpeta/F.VM8D"), sealed(text));
        load(QStringLiteral("DietasCarpeta/F.VM8D"));
        EXPECT_EQ(doc.EsDietaFitness, c.fitness) << c.header.toStdString();
        EXPECT_EQ(doc.NombrePaciente, QStringLiteral("Ana"));
    }
}

TEST_F(DietFileVM8DTest, OlderBankMapsThroughItsSubstitutes)
{
    makeBank(QStringLiteral("Otro.VM11B"));
    // The older name carried a folder of the older machine: only its name counts.
    writeBytes(QStringLiteral("DietasCarpeta/A.VM8D"), plainFile(QStringLiteral("C:\\Orvane8\\Bancos\\Viejo.VM8B")));
    // No counterpart: "Cancelar" ends the load.
    answers = {1};
    EXPECT_EQ(loadError(QStringLiteral("DietasCarpeta/A.VM8D")), QStringLiteral("L11176: La operación fué cancelada por el usuario."));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("El banco original fué el \"VIEJO.VM8B\""))) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].endsWith(QStringLiteral("[Cancelar]")));
    // "Selecciona" and nothing chosen.
    answers = {2};
    EXPECT_EQ(loadError(QStringLiteral("DietasCarpeta/A.VM8D")), QStringLiteral("L11180: No se pudo determinar el banco."));
    // "Selecciona", a bank chosen, and "Sí" records it as the substitute.
    questions.clear();
    answers = {2, 1};
    chosenBank = bankPath(QStringLiteral("Otro.VM11B"));
    load(QStringLiteral("DietasCarpeta/A.VM8D"));
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[1].contains(QStringLiteral("al banco \"VIEJO.VM8B\" estas se relacionen automaticamente al banco \"OTRO.VM11B\"")));
    EXPECT_EQ(ini->ReadString(QStringLiteral("FrmMainABS"), QStringLiteral("BancoSustituto_Viejo.VM8B"), QString()),
              QStringLiteral("Otro.VM11B"));
    EXPECT_EQ(vm->Dieta.DataBank.Fichero, QStringLiteral("Otro.VM11B"));
    EXPECT_EQ(QFileInfo(vm->BancoActual).fileName(), QStringLiteral("Otro.VM11B"));

    // Later diets of that bank open without questions.
    questions.clear();
    chosenBank.clear();
    writeBytes(QStringLiteral("DietasCarpeta/B.VM8D"), plainFile(QStringLiteral("Viejo.VM8B")));
    load(QStringLiteral("DietasCarpeta/B.VM8D"));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(vm->Dieta.DataBank.Fichero, QStringLiteral("Otro.VM11B"));

    // A substitute that is gone: the bank of the same name, when there is one.
    QFile::remove(bankPath(QStringLiteral("Otro.VM11B")));
    makeBank(QStringLiteral("Viejo.VM11B"));
    load(QStringLiteral("DietasCarpeta/B.VM8D"));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(vm->Dieta.DataBank.Fichero, QStringLiteral("Viejo.VM11B"));

    // A substitute naming a file outside the banks folder is not followed; a
    // chosen bank outside it is not connected.
    QFile::remove(bankPath(QStringLiteral("Viejo.VM11B")));
    ini->WriteString(QStringLiteral("FrmMainABS"), QStringLiteral("BancoSustituto_Viejo.VM8B"), QStringLiteral("../Datos/x.VM11B"));
    answers = {2};
    chosenBank = path(QStringLiteral("Fuera.VM11B"));
    EXPECT_EQ(loadError(QStringLiteral("DietasCarpeta/B.VM8D")), QStringLiteral("L11180: No se pudo determinar el banco."));
    EXPECT_EQ(questions.size(), 1);
}

} // namespace
