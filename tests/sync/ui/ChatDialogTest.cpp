// The support chat dialog against our link server: the conversation read on
// showing, sending, the blank text refused, a capture sent from memory, and
// the quiet poll while the server is down.

#include "../ChatFixture.h"

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "support/Screenshot.h"
#include "sync/ui/UnitDlgChatOrvane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace synctest;

namespace {

bool WaitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class ChatDialogTest : public ChatServerTest
{
protected:
    void SetUp() override
    {
        ChatServerTest::SetUp();
        const ChatEndpoint e = endpoint();
        dlg = std::make_unique<TDlgChatOrvane>([e] { return e; });
        dlg->ShowError = [this](const QString& text) { errors << text; };
        Hooks().beep = [] {};
    }
    void TearDown() override
    {
        dlg.reset();
        ResetHooks();
        ChatServerTest::TearDown();
    }

    std::unique_ptr<TDlgChatOrvane> dlg;
    QStringList errors;
};

TEST_F(ChatDialogTest, ShowsTheConversationSendsAndRefusesBlankText)
{
    const double offset = UtcToLocal(46000) - 46000;
    auto at = [&](double local) { return QString::number(local - offset, 'f', 6); };
    post(QStringLiteral("67000001"), QStringLiteral("|Ref:13000001|Texto:Buenos días, ¿en qué podemos ayudarle?|Saliente:Si|Estado:35000002|Fecha:")
                                         + at(46000.40) + u'|');
    post(QStringLiteral("67000002"), QStringLiteral("|Ref:13000001|Texto:No puedo imprimir_la dieta|Estado:35000009|Fecha:")
                                         + at(46000.99) + u'|');
    post(QStringLiteral("67000003"), QStringLiteral("|Ref:13000001|Texto:Gracias|Estado:35000002|Fecha:")
                                         + at(46001.02) + u'|');
    dlg->show();
    ASSERT_TRUE(WaitUntil([&] { return dlg->Chat.size() == 3 && !dlg->Busy(); }));
    EXPECT_EQ(GetRegStr(line(QStringLiteral("67000001")), QStringLiteral("Estado")), QStringLiteral("35000009"));

    dlg->TxtMensaje->setPlainText(QStringLiteral(" \r\n \n"));
    dlg->BtnEnviarClick();
    EXPECT_EQ(errors, QStringList{QStringLiteral("Invalid Text")});
    EXPECT_FALSE(dlg->Busy());
    EXPECT_EQ(chatIds().size(), 3);

    dlg->TxtMensaje->setPlainText(QStringLiteral("\nOtra pregunta\n"));
    dlg->BtnEnviarClick();
    ASSERT_TRUE(WaitUntil([&] { return dlg->Chat.size() == 4 && !dlg->Busy(); }));
    EXPECT_EQ(dlg->Chat.last().Texto, QStringLiteral("Otra pregunta"));
    EXPECT_TRUE(dlg->TxtMensaje->toPlainText().isEmpty());
    SaveScreenshot(dlg.get(), QStringLiteral("DlgChatOrvane-bubbles"));

    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    dlg->SetCaptura(picture);
    EXPECT_TRUE(dlg->PnlCaptura->isVisible());
    SaveScreenshot(dlg.get(), QStringLiteral("DlgChatOrvane-capture"));
    dlg->BtnCapturaOkClick();
    ASSERT_TRUE(WaitUntil([&] { return dlg->Chat.size() == 5 && !dlg->Busy(); }));
    EXPECT_EQ(dlg->Chat.last().Texto, QStringLiteral("[CAPTURA]"));
    EXPECT_FALSE(dlg->PnlCaptura->isVisible());
    EXPECT_TRUE(errors.size() == 1) << errors.join(u'\n').toStdString();
}

TEST_F(ChatDialogTest, APollWhileTheServerIsDownIsQuietAndBacksOff)
{
    post(QStringLiteral("67000001"), QStringLiteral("|Ref:13000001|Texto:hola|Saliente:Si|Estado:35000002|Fecha:46000|"));
    dlg->show();
    ASSERT_TRUE(WaitUntil([&] { return dlg->Chat.size() == 1 && !dlg->Busy(); }));

    // A new support message is seen by the next poll.
    dlg->Timer1.stop();
    post(QStringLiteral("67000002"), QStringLiteral("|Ref:13000001|Texto:¿sigue ahí?|Saliente:Si|Estado:35000002|Fecha:46000.1|"));
    dlg->Timer1Timer();
    ASSERT_TRUE(WaitUntil([&] { return dlg->Chat.size() == 2 && !dlg->Busy(); }));

    const quint16 was = port;
    server->stop();
    support.reset();
    for (int expected : {6000, 12000, 24000, 48000, 60000, 60000}) {
        dlg->Timer1.stop(); // only the polls asked here
        dlg->Timer1Timer();
        ASSERT_TRUE(WaitUntil([&] { return !dlg->Busy(); }));
        EXPECT_EQ(dlg->PollIntervalMs(), expected);
    }
    EXPECT_TRUE(dlg->Offline());
    EXPECT_TRUE(dlg->LblSinConexion->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(dlg->Timer1.isActive());
    // The count answers at once from what was last fetched: a failure raises.
    dlg->NumeroDeMensajesXLeer();
    dlg->Worker().Drain();
    EXPECT_THROW(dlg->NumeroDeMensajesXLeer(), TxDataError);

    startServer(was);
    dlg->Timer1.stop();
    dlg->Timer1Timer();
    ASSERT_TRUE(WaitUntil([&] { return !dlg->Busy(); }));
    EXPECT_FALSE(dlg->Offline());
    EXPECT_FALSE(dlg->LblSinConexion->isVisible());
    EXPECT_EQ(dlg->PollIntervalMs(), TDlgChatOrvane::PollMs);
}

} // namespace
