// Opening diets in the diet window (through a recording stand-in for the
// window) over a real data file, and the choice of the food bank.
#include "FacadeFixture.h"

#include "core/Errors.h"
#include "core/RecordText.h"
#include "shell/DietOpener.h"
#include "shell/DietWindowHook.h"
#include "shell/RedrawLock.h"

namespace {

struct RecordingDietWindow : DietWindowHook
{
    QStringList calls;
    bool created = false;
    bool exists() const override { return created; }
    void create() override
    {
        created = true;
        calls << "create";
    }
    void convertOldDiet(const QString& oldPath, const QString& newPath) override
    {
        calls << "convert " + QFileInfo(oldPath).fileName() + " " + QFileInfo(newPath).fileName();
        QFile f(newPath);
        f.open(QIODevice::WriteOnly);
        f.write("diet");
    }
    void loadDiet(const QString& path, bool clearClosingDate) override
    {
        calls << QStringLiteral("load %1 %2").arg(QFileInfo(path).fileName()).arg(clearClosingDate);
    }
    void loadFormat(const QString& formatName) override { calls << "format " + formatName; }
    void present(const QString& fileName, const QString& patientName) override
    {
        calls << "present " + QFileInfo(fileName).fileName() + " " + patientName;
    }
    bool isActive() const override { return false; }
    bool bottomPanelVisible() const override { return false; }
    bool rightPanelVisible() const override { return false; }
};

class DietOpening : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        dataRoot = root.path() + u'/';
        DietOpenerContext c;
        c.dataRoot = dataRoot;
        c.facade = facade.get();
        c.dietWindow = &window;
        c.filePage = &filePage;
        c.redrawLock = &lock;
        c.showMessage = [this](const QString& title, const QString& text) { messages << title + " / " + text; };
        c.afterOpen = [this] { window.calls << QStringLiteral("after, lock %1").arg(lock.Count()); };
        opener = std::make_unique<DietOpener>(c);
    }

    void writeFile(const QString& relative)
    {
        QDir(dataRoot).mkpath(QFileInfo(relative).path());
        QFile f(dataRoot + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    QString dataRoot;
    RecordingDietWindow window;
    int redraws = 0;
    ClientRedrawLock lock{[this](bool) { ++redraws; }};
    QStringList messages;
    std::unique_ptr<DietOpener> opener;
};

TEST_F(DietOpening, OlderPatientDietIsConvertedOnceAndItsRecordFollows)
{
    ASSERT_TRUE(facade->PostReg("12000001", "|Tabla:Paciente|Nombre:Ana|"));
    ASSERT_TRUE(facade->CargarPacienteID("12000001", false));
    facade->NombrePaciente = "Ana";
    writeFile("Datos/12000001_Semana.VM8D");
    facade->AgregarRegistroDeAdjunto("Datos/12000001_Semana.VM8D", 46000);

    opener->AbrirVelmora("Datos/12000001_Semana.VM8D", false, false);
    EXPECT_EQ(window.calls, (QStringList{"create", "convert 12000001_Semana.VM8D 12000001_Semana.VM11D",
                                         "load 12000001_Semana.VM11D 0", "present 12000001_Semana.VM11D Ana",
                                         "after, lock 1"}));
    EXPECT_EQ(lock.Count(), 0);
    const QString ids = facade->GetList(13, 0, "<124>Ref:12000001<124>", {}, {});
    const QString reg = facade->GetReg(PipeItem(ids, 1));
    EXPECT_EQ(GetRegStr(reg, "File"), "12000001_Semana.VM11D");
    EXPECT_EQ(GetRegStr(reg, "Nombre"), "Semana.VM11D");
    EXPECT_EQ(GetRegStr(reg, "Texto"), "Semana.VM11D");

    // Opening the same entry again opens the converted file without converting.
    window.calls.clear();
    opener->AbrirVelmora("Datos/12000001_Semana.VM8D", false, true);
    EXPECT_EQ(window.calls, (QStringList{"load 12000001_Semana.VM11D 1", "present 12000001_Semana.VM11D Ana",
                                         "after, lock 1"}));
}

TEST_F(DietOpening, FolderDietLosesItsOldFile)
{
    writeFile("DietasCarpeta/Verano.VM8D");
    opener->AbrirVelmora("DietasCarpeta/Verano.VM8D", false, false);
    EXPECT_FALSE(QFile::exists(dataRoot + "DietasCarpeta/Verano.VM8D"));
    EXPECT_TRUE(QFile::exists(dataRoot + "DietasCarpeta/Verano.VM11D"));
}

TEST_F(DietOpening, ConvertedDietWithoutItsRecordIsAnError)
{
    writeFile("Datos/12000009_Perdida.VM8D");
    try {
        opener->AbrirVelmora("Datos/12000009_Perdida.VM8D", false, false);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "E6752: Internal Error with file \"12000009_Perdida.VM8D\"");
    }
}

TEST_F(DietOpening, NewDietMissingFileAndUnknownFormat)
{
    opener->AbrirVelmora("", false, false);
    EXPECT_EQ(window.calls, (QStringList{"create", "format Normal", "present  ", "after, lock 1"}));

    window.calls.clear();
    opener->AbrirVelmora("DietasCarpeta/Nada.VM11D", false, false);
    EXPECT_EQ(messages, QStringList{"Error Fichero no encontrado / El fichero \"DIETASCARPETA/NADA.VM11D\" no se "
                                    "encuentra en el disco."});
    EXPECT_EQ(window.calls, QStringList{"after, lock 1"});

    writeFile("DietasCarpeta/Otra.TXT");
    EXPECT_THROW(opener->AbrirVelmora("DietasCarpeta/Otra.TXT", false, false), AppError);
    // The redraw lock is released also when an error passes.
    EXPECT_EQ(lock.Count(), 0);
}

TEST_F(DietOpening, NameLeadingOutOfTheDataFoldersIsRefused)
{
    EXPECT_THROW(opener->AbrirVelmora("../fuera/Dieta.VM8D", false, false), AppError);
    EXPECT_THROW(opener->AbrirVelmora("Datos/../../Dieta.VM11D", false, false), AppError);
    EXPECT_EQ(lock.Count(), 0);
}

TEST_F(DietOpening, FoodBankInUse)
{
    const QString bancos = dataRoot + "Bancos/";
    int asked = 0;
    QString choice;
    const auto chooser = [&] {
        ++asked;
        return choice;
    };
    // Both missing: the standard bank's path without asking.
    EXPECT_EQ(ObtenerBancoActual_o_Preguntar(dataRoot, "Mio.VM11B", chooser), bancos + "Estandar2022.VM11B");
    EXPECT_EQ(asked, 0);

    writeFile("Bancos/Mio.VM11B");
    EXPECT_EQ(ObtenerBancoActual_o_Preguntar(dataRoot, "C:\\Otros\\Mio.VM11B", chooser), bancos + "Mio.VM11B");

    // The remembered bank missing, the standard present: the user chooses.
    writeFile("Bancos/Estandar2022.VM11B");
    writeFile("Bancos/Elegido.VM11B");
    choice = bancos + "Elegido.VM11B";
    EXPECT_EQ(ObtenerBancoActual_o_Preguntar(dataRoot, "Otro.VM11B", chooser), choice);
    EXPECT_EQ(asked, 1);
    // A choice that does not exist is an error; nothing else ends.
    choice = bancos + "NoExiste.VM11B";
    EXPECT_THROW(ObtenerBancoActual_o_Preguntar(dataRoot, "Otro.VM11B", chooser), AppError);
    // An empty remembered value means the standard bank.
    EXPECT_EQ(ObtenerBancoActual_o_Preguntar(dataRoot, "", chooser), bancos + "Estandar2022.VM11B");
}

} // namespace
