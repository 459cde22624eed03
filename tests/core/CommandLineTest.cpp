#include "core/CommandLine.h"
#include "core/ui/DlgMyCommandLine.h"
#include "core/Errors.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class CommandLineTest : public ::testing::Test
{
protected:
    QString iniPath() const { return m_dir.filePath(QStringLiteral("q11.INI")); }
    void setOverride(const QString& key, const QString& value)
    {
        ini::IniFile(iniPath()).WriteString(QStringLiteral("MyCommandLine"), key, value);
    }
    tMyCommandLine parse(const QStringList& arguments)
    {
        tMyCommandLine options;
        options.InicializaTRV(arguments, iniPath());
        return options;
    }
    QTemporaryDir m_dir;
};

// Runs the action on the options window once it is open.
void OnOptionsWindow(const std::function<void(DlgMyCommandLine*)>& action)
{
    QTimer::singleShot(0, [action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dlg = qobject_cast<DlgMyCommandLine*>(w); dlg && dlg->isVisible()) {
                action(dlg);
                return;
            }
        }
        ADD_FAILURE() << "options window not open";
    });
}

} // namespace

TEST_F(CommandLineTest, ArgumentsBecomeSwitches)
{
    tMyCommandLine options = parse({QStringLiteral("/debug"), QStringLiteral("/-Video"), QStringLiteral("-ShowPath"),
                                    QStringLiteral("/Puerto:COM3:extra"), QStringLiteral("/-Clave:secreta"),
                                    QStringLiteral("/Espera:abc"), QStringLiteral("/Bloque:512")});
    EXPECT_TRUE(options.Inicializado);
    EXPECT_TRUE(options.FindCmd(QStringLiteral("DEBUG")));
    EXPECT_TRUE(options.FindCmd(QStringLiteral("Debug")));
    EXPECT_FALSE(options.FindCmd(QStringLiteral("Video")));
    EXPECT_EQ(options.IndexOfCmd(QStringLiteral("video")), 1);
    EXPECT_TRUE(options.FindCmd(QStringLiteral("showpath")));
    EXPECT_FALSE(options.FindCmd(QStringLiteral("NoTra")));
    EXPECT_EQ(options.IndexOfCmd(QStringLiteral("NoTra")), -1);
    EXPECT_EQ(options.GetValue(QStringLiteral("puerto")), QStringLiteral("COM3"));
    EXPECT_EQ(options.GetValue(QStringLiteral("Clave")), QString());
    EXPECT_EQ(options.GetValueInt(QStringLiteral("Espera")), -1);
    EXPECT_EQ(options.GetValueInt(QStringLiteral("Bloque")), 512);
    EXPECT_EQ(options.GetValueInt(QStringLiteral("Falta")), -1);

    options.SetEstado(QStringLiteral("video"), true);
    EXPECT_TRUE(options.FindCmd(QStringLiteral("Video")));
    try {
        options.SetEstado(QStringLiteral("Rojo"), true);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Command not found in MyCommandLine LN6888"));
    }
    // Only A to Z ignore case.
    tMyCommandLine accents = parse({QStringLiteral("/Año")});
    EXPECT_TRUE(accents.FindCmd(QStringLiteral("AñO")));
    EXPECT_FALSE(accents.FindCmd(QStringLiteral("AÑO")));
}

TEST_F(CommandLineTest, IniSectionOverridesGivenOptionsOnly)
{
    setOverride(QStringLiteral("Debug"), QStringLiteral("1"));
    setOverride(QStringLiteral("Video"), QStringLiteral("1"));
    setOverride(QStringLiteral("ShowPath"), QStringLiteral("0"));
    setOverride(QStringLiteral("Rojo"), QStringLiteral("texto"));
    setOverride(QStringLiteral("Nivel>2"), QStringLiteral("0"));
    tMyCommandLine options = parse({QStringLiteral("/-Debug"), QStringLiteral("/ShowPath"), QStringLiteral("/Rojo"),
                                    QStringLiteral("/Nivel=2")});
    struct Case { const char* option; bool on; };
    for (const Case& c : {Case{"Debug", true},      // given off, switched on by the INI
                          Case{"ShowPath", false},  // given on, switched off by the INI
                          Case{"Video", false},     // the INI cannot add an option
                          Case{"Rojo", true},       // a value that is not a number keeps the given state
                          Case{"Nivel=2", false}})  // "=" is written ">" in the key
        EXPECT_EQ(options.FindCmd(QString::fromLatin1(c.option)), c.on) << c.option;
    EXPECT_EQ(tMyCommandLine::IniKey(QStringLiteral("a=b=c")), QStringLiteral("a>b>c"));
}

TEST_F(CommandLineTest, NoArgumentsMeansEveryOptionOff)
{
    tMyCommandLine options = parse({});
    EXPECT_FALSE(options.FindCmd(QStringLiteral("Debug")));
    EXPECT_TRUE(options.Elementos.isEmpty());
    DlgMyCommandLine dialog(options.Elementos);
    EXPECT_TRUE(dialog.findChildren<QCheckBox*>().isEmpty());
    EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 3);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("LblOpciones"))->text(),
              QStringLiteral("Opciones disponibles en la linea de comando:"));
    EXPECT_GE(dialog.width(), 200);
    EXPECT_LE(dialog.width(), 600);
}

TEST_F(CommandLineTest, OptionsWindowContinueIgnoresTheBoxes)
{
    tMyCommandLine options = parse({QStringLiteral("/Debug"), QStringLiteral("/-Video")});
    OnOptionsWindow([](DlgMyCommandLine* dlg) {
        dlg->findChild<QCheckBox*>(QStringLiteral("ChkOpcion0"))->setChecked(false);
        dlg->findChild<QPushButton*>(QStringLiteral("BtnContinuar"))->click();
    });
    EXPECT_TRUE(ShowOptionsWindow(options));
    EXPECT_TRUE(options.FindCmd(QStringLiteral("Debug")));
    EXPECT_FALSE(ini::IniFile(iniPath()).SectionExists(QStringLiteral("MyCommandLine")));
}

TEST_F(CommandLineTest, OptionsWindowSaveWritesTheStates)
{
    tMyCommandLine options = parse({QStringLiteral("/Debug"), QStringLiteral("/-Video"), QStringLiteral("/Modo=A")});
    OnOptionsWindow([](DlgMyCommandLine* dlg) {
        EXPECT_EQ(dlg->findChild<QCheckBox*>(QStringLiteral("ChkOpcion1"))->text(), QStringLiteral(" Video"));
        dlg->findChild<QCheckBox*>(QStringLiteral("ChkOpcion0"))->setChecked(false);
        dlg->findChild<QCheckBox*>(QStringLiteral("ChkOpcion1"))->setChecked(true);
        dlg->findChild<QPushButton*>(QStringLiteral("BtnGuardar"))->click();
    });
    EXPECT_TRUE(ShowOptionsWindow(options));
    EXPECT_FALSE(options.FindCmd(QStringLiteral("Debug")));
    EXPECT_TRUE(options.FindCmd(QStringLiteral("Video")));
    const ini::IniFile ini(iniPath());
    EXPECT_EQ(ini.ReadString(QStringLiteral("MyCommandLine"), QStringLiteral("Debug"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("MyCommandLine"), QStringLiteral("Video"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("MyCommandLine"), QStringLiteral("Modo>A"), QString()), QStringLiteral("1"));
    // The next start reads the saved states.
    tMyCommandLine next = parse({QStringLiteral("/Debug"), QStringLiteral("/-Video")});
    EXPECT_FALSE(next.FindCmd(QStringLiteral("Debug")));
    EXPECT_TRUE(next.FindCmd(QStringLiteral("Video")));
}

TEST_F(CommandLineTest, OptionsWindowCancelChoosesToEnd)
{
    DlgMyCommandLine dialog(parse({QStringLiteral("/Debug")}).Elementos);
    OnOptionsWindow([](DlgMyCommandLine* dlg) { dlg->findChild<QPushButton*>(QStringLiteral("BtnCancela"))->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.choice(), DlgMyCommandLine::Cancelled);
}

TEST(CommandLineRawSwitch, MatchesDashOrSlashIgnoringCase)
{
    const QStringList arguments{QStringLiteral("/IDIOMA"), QStringLiteral("-checkdic"), QStringLiteral("BlockSize")};
    EXPECT_TRUE(FindCmdLineSwitch(arguments, QStringLiteral("Idioma")));
    EXPECT_TRUE(FindCmdLineSwitch(arguments, QStringLiteral("CheckDic")));
    EXPECT_FALSE(FindCmdLineSwitch(arguments, QStringLiteral("BlockSize")));
    EXPECT_FALSE(FindCmdLineSwitch(arguments, QStringLiteral("Idiom")));
}
