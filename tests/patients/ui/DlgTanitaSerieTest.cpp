// The analyser dialog over a fake device on a pseudo-terminal and a fake
// bridge on 127.0.0.1.
#include "patients/ui/UnitDlgTanitaSerie.h"

#include "../FakeAnalyser.h"
#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>

namespace {

QByteArray ResultLine()
{
    QString line = QStringLiteral("{0,16,~0,1,~1,1,~2,1,MO,\"MC-780MA\",ID,\"0\",St,0,Da,\"17/12/2026\",TI,\"10:00\",Bt,0,"
                                  "GE,1,AG,35,Hm,170.0,Pt,1.0,Wk,70.5,FW,20.1,fW,14.2,MW,56.3,mW,53.5,sW,0,bW,2.8,"
                                  "MI,24.4,Sw,63.6,OV,10.8,IF,6,rB,1650,RF,392.0,XF,-68.8,CS,4F\r\n");
    return line.toLatin1();
}

// An MC-780MA that answers its probe and, unless silent, sends its result after "G".
void ScriptMc780(FakeSerialDevice& d, bool silentAfterStart)
{
    d.setScript([&d, silentAfterStart](const QByteArray& c) -> QByteArray {
        if (c == "s?")
            return "S0,1,MC-780MA)\r\n";
        if (c == "G") {
            if (!silentAfterStart)
                d.pushLater(ResultLine(), 300);
            return {};
        }
        return c + "\r\n";
    });
}

class DlgTanitaSerieTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ini = std::make_unique<ini::IniFile>(root.path() + QStringLiteral("/q11.ini"));
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + QStringLiteral(": ") + text;
            return choiceAnswer;
        };
        Hooks().beep = [this] { ++beeps; };
        dlg = std::make_unique<TDlgTanitaSerie>();
        dlg->DirDataLocal = root.path() + u'/';
        dlg->Link2AppIni = ini.get();
        dlg->ListarPuertos = [this] { return ports; };
        dlg->PrepararLector = [](TanitaReader& r) {
            r.waitMs = [](int ms) { FakeDeviceBase::Settle(ms / 10); };
        };
    }
    void TearDown() override
    {
        dlg.reset();
        ini.reset();
        ProgramFixture::TearDown();
    }
    void prepare(tTipoTanita tipo)
    {
        dlg->CboEquipos->setCurrentIndex(tipo - 1);
        dlg->CboEquiposChange();
        dlg->txtEdad->setText(QStringLiteral("35"));
        dlg->CboSexo->setCurrentIndex(1);
        dlg->txtAltura->setText(QStringLiteral("170"));
        dlg->CboEstadoFisico->setCurrentIndex(0);
        dlg->txtPesoDeLaRopa->setText(QStringLiteral("1"));
    }

    std::unique_ptr<ini::IniFile> ini;
    std::unique_ptr<TDlgTanitaSerie> dlg;
    QStringList ports;
    QStringList messages;
    int choiceAnswer = 0;
    int beeps = 0;
};

} // namespace

TEST_F(DlgTanitaSerieTest, VisibilityFollowsTheModel)
{
    ports = {QStringLiteral("ttyFAKE1")};
    prepare(ttBC420_SC330);
    dlg->show();
    EXPECT_FALSE(dlg->CbxApagarDisplay->isHidden());
    EXPECT_FALSE(dlg->CbxImprimirTicket->isHidden());
    EXPECT_FALSE(dlg->CboPuertos->isHidden());
    EXPECT_EQ(dlg->CboPuertos->count(), 2);
    EXPECT_EQ(dlg->CboPuertos->currentText().toStdString(), "AutoScan");
    SaveScreenshot(dlg.get(), QStringLiteral("DlgTanitaSerie-data"));

    prepare(ttMC780wifi);
    EXPECT_EQ(dlg->TipoTanita, ttMC780wifi);
    EXPECT_TRUE(dlg->CboPuertos->isHidden());
    EXPECT_FALSE(dlg->TxtHostSerialWifi->isHidden());
    EXPECT_FALSE(dlg->BtnScanHostSerialWifi->isHidden());
    EXPECT_TRUE(dlg->CbxApagarDisplay->isHidden());
    SaveScreenshot(dlg.get(), QStringLiteral("DlgTanitaSerie-wifi"));

    prepare(ttIB230);
    EXPECT_TRUE(dlg->txtAltura->isHidden());
    EXPECT_TRUE(dlg->txtPesoDeLaRopa->isHidden());
    EXPECT_TRUE(dlg->CboEstadoFisico->isHidden());
    prepare(ttIB570);
    EXPECT_FALSE(dlg->txtAltura->isHidden());
    EXPECT_TRUE(dlg->txtPesoDeLaRopa->isHidden());
    dlg->reject();
}

TEST_F(DlgTanitaSerieTest, SavedPortIsPreselectedOnlyWhenItStillOpens)
{
    ini->WriteString(QStringLiteral("Last"), QStringLiteral("CboPuertos"), QStringLiteral("COM7"));
    ports = {QStringLiteral("COM3")};
    prepare(ttMC780);
    dlg->show();
    EXPECT_EQ(dlg->CboPuertos->currentText().toStdString(), "AutoScan");
    dlg->reject();
    ports = {QStringLiteral("COM3"), QStringLiteral("COM7")};
    dlg->show();
    EXPECT_EQ(dlg->CboPuertos->currentText().toStdString(), "COM7");
    dlg->reject();
}

TEST_F(DlgTanitaSerieTest, InvalidPersonalDataStopsBeforeAnyConnection)
{
    ports = {};
    prepare(ttMC780);
    dlg->txtEdad->setText(QStringLiteral("4"));
    dlg->show();
    dlg->BtnCancelar->Click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("La edad no parece válida \"4\"")));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(dlg->PnlDatos->isHidden());
    EXPECT_FALSE(dlg->Leyendo());
    dlg->reject();
}

TEST_F(DlgTanitaSerieTest, AReadingOnAPortClosesTheDialogWithTheLine)
{
    FakeSerialDevice device;
    ScriptMc780(device, false);
    ports = {device.portName()};
    prepare(ttMC780);
    dlg->show();
    dlg->BtnCancelar->Click();
    EXPECT_TRUE(dlg->PnlDatos->isHidden());
    EXPECT_EQ(dlg->BtnCancelar->Caption().toStdString(), "Cancelar");
    ASSERT_TRUE(WaitFor([&] { return dlg->Rtf->toPlainText().contains(QStringLiteral("Probando Puerto")); }));
    SaveScreenshot(dlg.get(), QStringLiteral("DlgTanitaSerie-reading"));
    ASSERT_TRUE(WaitFor([&] { return dlg->isHidden(); }));
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->Resultados.toStdString(), QString::fromLatin1(ResultLine()).trimmed().toStdString());
    EXPECT_EQ(ini->ReadString(QStringLiteral("Last"), QStringLiteral("CboPuertos"), QString()).toStdString(),
              "AutoScan");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DlgTanitaSerieTest, ASilentDeviceLeavesRetryAndRetryGoesBackToTheData)
{
    FakeSerialDevice device;
    ScriptMc780(device, true);
    ports = {device.portName()};
    prepare(ttMC780);
    dlg->SilencioMs = 300;
    dlg->show();
    dlg->BtnCancelar->Click();
    ASSERT_TRUE(WaitFor([&] { return !dlg->Leyendo() && dlg->BtnCancelar->Caption() == u"Reintentar"; }));
    EXPECT_TRUE(dlg->Saliendo);
    EXPECT_TRUE(dlg->Resultados.isEmpty());
    EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("El equipo dejó de responder.")));
    SaveScreenshot(dlg.get(), QStringLiteral("DlgTanitaSerie-retry"));
    dlg->BtnCancelar->Click();
    EXPECT_FALSE(dlg->PnlDatos->isHidden());
    EXPECT_FALSE(dlg->Saliendo);
    dlg->reject();
}

TEST_F(DlgTanitaSerieTest, EscapeDuringAReadingStopsItAndCloses)
{
    FakeSerialDevice device;
    ScriptMc780(device, true);
    ports = {device.portName()};
    prepare(ttMC780);
    dlg->show();
    dlg->BtnCancelar->Click();
    ASSERT_TRUE(WaitFor([&] { return device.received().contains(QStringLiteral("G")); }));
    PressKey(dlg->Rtf, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return dlg->isHidden(); }, 30000));
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(dlg->Resultados.isEmpty());
    EXPECT_TRUE(device.received().contains(QStringLiteral("M0")));
}

TEST_F(DlgTanitaSerieTest, BridgeDiscoveryFindsTheBridgeOnLoopback)
{
    FakeBridge bridge;
    bridge.setScript([](const QByteArray& c) -> QByteArray { return c == "S?" ? "S0\r\n" : QByteArray(); });
    prepare(ttMC580wifi);
    dlg->BridgePort = bridge.port();
    dlg->TxtHostSerialWifi->setText(QStringLiteral("127.0.0.5"));
    choiceAnswer = 2; // the typed network when the local one differs
    dlg->show();
    dlg->BtnScanHostSerialWifiClick();
    EXPECT_EQ(dlg->TxtHostSerialWifi->text().toStdString(), "127.0.0.1");
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("OK: Found S2W Tanita at ip:127.0.0.1")));

    messages.clear();
    dlg->TxtHostSerialWifi->setText(QStringLiteral("192.168.1"));
    dlg->BtnScanHostSerialWifiClick();
    EXPECT_EQ(messages.join(u'|').toStdString(), "Error: Invalid IP: Param4");
    dlg->reject();
    EXPECT_EQ(ini->ReadString(QStringLiteral("DlgTanitaSerie"), QStringLiteral("TxtHostSerialWifi"), QString()).toStdString(),
              "192.168.1");
}

TEST_F(DlgTanitaSerieTest, StatusLineIsReplacedInPlace)
{
    dlg->EscribirEnRtf(QStringLiteral("PC Mode.\r\n"), PaneColour::Green);
    dlg->MostrarEstado(QStringLiteral("Estado: "), QStringLiteral("Ajustando a Cero"));
    dlg->MostrarEstado(QStringLiteral("Estado: "), QStringLiteral("Estabilizando Peso = 70.1"));
    dlg->MostrarEstado(QStringLiteral("Estado: "), QStringLiteral("Estabilizando Peso = 70.1"));
    EXPECT_EQ(dlg->Rtf->toPlainText().toStdString(), "PC Mode.\n\nEstado: Estabilizando Peso = 70.1");
}
