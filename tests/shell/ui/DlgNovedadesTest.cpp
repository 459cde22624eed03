// The what's-new window: its items, the users' seen flags, the two passes, the
// links it opens and its show-at-start box.
#include "shell/ui/UnitDlgNovedades.h"

#include "core/TextChecksums.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsStore.h"
#include "shell/UnitGlobal_SES.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>

namespace {

const QString Video = QStringLiteral("https://videos.example.org/menu-vertical");
const QString Receta = QStringLiteral("http://blog.example.org/receta-alternativa");

class DlgNovedadesTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        context->session().NombreUsuario = QStringLiteral("Ana");
        sources.video = Video;
        sources.receta = Receta;
        sources.busqueda = QStringLiteral("file:///etc/passwd"); // not a web address: not listed
        sources.guidePath = folder.filePath(QStringLiteral("Guia Rápida.pdf"));
    }
    void makeGuide()
    {
        QFile f(sources.guidePath);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\n");
    }
    void TearDown() override
    {
        delete made;
        ProgramFixture::TearDown();
    }
    TDlgNovedades& dialog()
    {
        TDlgNovedades& dlg = DlgNovedadesOf(*context, nullptr);
        made = &dlg;
        dlg.Fuentes = [this] { return sources; };
        dlg.AbrirEnlace = [this](const QString& link) {
            opened << link;
            return true;
        };
        return dlg;
    }
    void clickItem(TDlgNovedades& dlg, int index)
    {
        TFramePaint32* f = dlg.Fpt;
        const int z = f->Focos.BuscarPorId(index);
        ASSERT_GE(z, 0);
        const QPoint p = f->Focos.Zonas[z].r.center();
        QMouseEvent move(QEvent::MouseMove, p, f->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f, &move);
        QMouseEvent press(QEvent::MouseButtonPress, p, f->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(f, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, f->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(f, &release);
    }
    QStringList seen(const TDlgNovedades& dlg)
    {
        QStringList out;
        for (const tNovedad& n : dlg.Lista.ArrayNovedades)
            out << (n.YaVisto ? QStringLiteral("seen") : QStringLiteral("new"));
        return out;
    }

    QTemporaryDir folder;
    QPointer<TDlgNovedades> made;
    NewsSources sources;
    QStringList opened;
};

} // namespace

TEST(NewsList, LabelsAreThePerUserHashOfTheLink)
{
    const QString label = NovedadIniLabel(QStringLiteral("Ana"), Video);
    EXPECT_EQ(label, QStringLiteral("H%1").arg(quint32(TextHash(QStringLiteral("Ana") + Video)), 10, 10, QChar(u'0')));
    EXPECT_EQ(label.size(), 11);
    EXPECT_NE(label, NovedadIniLabel(QStringLiteral("Luis"), Video));
    for (const char* bad : {"", "ftp://x.org/a", "javascript:alert(1)", "file:///etc/passwd", "https://", "/bin/sh"})
        EXPECT_FALSE(IsWebAddress(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(IsWebAddress(QStringLiteral("HTTPS://Example.org/x")));
}

TEST_F(DlgNovedadesTest, TheGuideIsListedOnlyWhenItsFileExists)
{
    TDlgNovedades& dlg = dialog();
    dlg.LlenarListaDeNovedades();
    EXPECT_EQ(dlg.Lista.ArrayNovedades.size(), 2); // the third address is no web address
    makeGuide();
    dlg.LlenarListaDeNovedades();
    ASSERT_EQ(dlg.Lista.ArrayNovedades.size(), 3);
    EXPECT_EQ(dlg.Lista.ArrayNovedades.last().Link, sources.guidePath);
    EXPECT_TRUE(dlg.HayNovedadesSinVer());
    EXPECT_TRUE(dlg.BtnCancelar->isEnabled());
}

TEST_F(DlgNovedadesTest, AnOpenedItemMovesToTheSeenPassForThatUserOnly)
{
    makeGuide();
    TDlgNovedades& dlg = dialog();
    dlg.LlenarListaDeNovedades();
    dlg.show();
    SaveScreenshot(&dlg, QStringLiteral("DlgNovedades-unseen"));

    clickItem(dlg, 0);
    clickItem(dlg, 2);
    EXPECT_EQ(opened, (QStringList{Video, sources.guidePath}));
    dlg.LlenarListaDeNovedades();
    EXPECT_EQ(seen(dlg), (QStringList{"seen", "new", "seen"}));
    SaveScreenshot(&dlg, QStringLiteral("DlgNovedades-seen"));
    dlg.hide();

    // Another user on the same computer has flags of his own.
    context->session().NombreUsuario = QStringLiteral("Luis");
    dlg.LlenarListaDeNovedades();
    EXPECT_EQ(seen(dlg), (QStringList{"new", "new", "new"}));

    // A link the list did not admit is never opened, even if it got there.
    dlg.Lista.ArrayNovedades[0].Link = QStringLiteral("/bin/sh");
    opened.clear();
    dlg.AbrirNovedad(0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DlgNovedadesTest, MarkingEverythingSeenEndsTheShowingsAtStart)
{
    // The addresses as the installation gives them.
    const QString section = QStringLiteral("Instalacion");
    context->appIni().WriteString(section, QStringLiteral("NovedadVideo"), Video);
    context->appIni().WriteString(section, QStringLiteral("NovedadReceta"), Receta);
    WhenShown([this] {
        made = &DlgNovedadesOf(*context, nullptr);
        EXPECT_EQ(made->Lista.ArrayNovedades.size(), 2);
        made->BtnCancelarClick();
    });
    EXPECT_TRUE(MuestraNovedadesAlIniciar(*context, nullptr));
    EXPECT_EQ(seen(*made), (QStringList{"seen", "seen"}));
    // The next start (a new window) has nothing to show.
    delete made;
    EXPECT_FALSE(MuestraNovedadesAlIniciar(*context, nullptr));
    made = &DlgNovedadesOf(*context, nullptr);

    // With the setting off nothing is shown, even for a user who saw nothing.
    delete made;
    context->session().NombreUsuario = QStringLiteral("Luis");
    context->settings().Live().Ajustes.BtnChkAlIniciarMostrarNovedades = false;
    EXPECT_FALSE(MuestraNovedadesAlIniciar(*context, nullptr));
}

TEST_F(DlgNovedadesTest, TheBoxWritesTheSettingOnlyWhenItDiffers)
{
    const QString section = QString::fromUtf16(settings::SectionConfigurar);
    const QString key = QStringLiteral("BtnChkAlIniciarMostrarNovedades");
    TDlgNovedades& dlg = dialog();
    dlg.LlenarListaDeNovedades();

    // Setting off, box left as shown (ticked): nothing written.
    context->settings().Live().Ajustes.BtnChkAlIniciarMostrarNovedades = false;
    context->appIni().DeleteKey(section, key);
    dlg.show();
    EXPECT_TRUE(dlg.CbxNoMostrarMas->isChecked());
    dlg.reject();
    EXPECT_FALSE(context->appIni().ValueExists(section, key));
    EXPECT_FALSE(context->settings().Live().Ajustes.BtnChkAlIniciarMostrarNovedades);

    // Unticking it switches the setting on and saves it.
    dlg.show();
    dlg.CbxNoMostrarMas->setChecked(false);
    dlg.accept();
    EXPECT_TRUE(context->settings().Live().Ajustes.BtnChkAlIniciarMostrarNovedades);
    EXPECT_TRUE(context->appIni().ReadBool(section, key, false));
}
