// The attachments section's closing check and its paste entries on a real
// data folder: changed files re-posted once, files still locked by their
// program reported with the choice to stay, the names proposed and cleaned,
// and pasted text stored in the Windows code page.
#include "patients/ui/PnlListasPaciente.h"
#include "patients/ui/UnitDlgEditComun.h"

#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/ModuleHooks.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Runs the real editor and its attachments section on a temporary data folder with one patient,
// 12000001. The dialogs and the system's file opener are replaced by hooks, so tests choose the
// user's answer through answer and read the questions from messages.
class AttachmentsSectionTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The hook reads answer at the moment of the question, so a test can change it between two
        // clicks. 1 accepts and is the default; 2 cancels.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u':' + text;
            return answer;
        };
        Hooks().beep = [] {};
        editor = NewRecordEditor(*context);
        post(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Luis|"));
        ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
        datos = QDir(context->dataRoot()).filePath(QStringLiteral("Datos"));
        QDir().mkpath(datos);
        adj = static_cast<TPnlFicherosAdjuntos*>(editor->Section(QStringLiteral("PnlFicherosAdjuntos")));
        ASSERT_TRUE(adj);
        // Reports success without starting a program. The tests then play that program's part
        // themselves with touch() and a file lock.
        adj->OpenWithSystem = [](const QString&) { return true; };
    }
    void TearDown() override
    {
        // The editor was built on the context, so it has to go before the base class tears its
        // fixture down.
        editor.reset();
        ProgramFixture::TearDown();
    }
    // A failed ASSERT in a helper leaves just the helper, not the test that called it; the test is
    // marked as failed but runs on.
    void post(const QString& id, const QString& reg) { ASSERT_TRUE(context->facade().PostReg(id, reg, false)); }
    void attach(const QString& id, const QString& file)
    {
        QFile f(datos + u'/' + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("uno");
        f.flush();
        // Set ten minutes back so that a later touch() gives a clearly newer time even where file
        // times are coarse. The flush comes first because data written out at close would set the
        // time to now again.
        f.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime);
        f.close();
        // The record refers to the patient through Ref and names the file without its folder; the
        // file itself lies in Datos.
        post(id, QStringLiteral("|Ref:12000001|Tabla:Fichero|Fecha:46000|File:") + file + QStringLiteral("|Texto:") + file
                     + u'|');
    }
    void openRow(const QString& id)
    {
        // Selects the row by record ID, as the grid's order isn't fixed here, and opens it the way
        // a user would. An unknown ID fails the test instead of silently opening nothing.
        for (int r = 0; r < adj->Rows().size(); ++r)
            if (adj->Rows()[r].id == id) {
                adj->Grd->setCurrentCell(r, 0);
                adj->Abrir();
                return;
            }
        ADD_FAILURE() << "no row " << id.toStdString();
    }
    QString stamp(const QString& id)
    {
        // The record's time of last posting. Comparing it before and after a click tells whether
        // the record was posted again.
        return GetRegStr(context->facade().GetReg(id), QStringLiteral("FechaRecUTC"));
    }
    void touch(const QString& file)
    {
        QFile f(datos + u'/' + file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("dos");
        f.close();
    }

    std::unique_ptr<TDlgEditComun> editor;
    TPnlFicherosAdjuntos* adj = nullptr;
    QString datos;
    QStringList messages;
    int answer = 1;
};

TEST_F(AttachmentsSectionTest, ChangedFileIsPostedOnceAndUnchangedNever)
{
    attach(QStringLiteral("13000020"), QStringLiteral("12000001_a.txt"));
    attach(QStringLiteral("13000021"), QStringLiteral("12000001_b.txt"));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Ficheros Adjuntos"), 12000001), -1);
    openRow(QStringLiteral("13000020"));
    openRow(QStringLiteral("13000021"));
    touch(QStringLiteral("12000001_a.txt"));
    // Both stamps are taken after the files were opened and changed, so a difference later can
    // come from the closing click alone. The 5 ms wait below keeps a new stamp from falling on the
    // same millisecond.
    const QString a = stamp(QStringLiteral("13000020")), b = stamp(QStringLiteral("13000021"));
    QTest::qWait(5);
    editor->BtnOKClick();
    EXPECT_EQ(editor->result(), 1);
    EXPECT_TRUE(messages.isEmpty());
    const QString a2 = stamp(QStringLiteral("13000020"));
    EXPECT_NE(a2, a);
    EXPECT_EQ(stamp(QStringLiteral("13000021")), b);
    // Closed again without opening anything: nothing is posted.
    ASSERT_EQ(editor->Prepare(QStringLiteral("Ficheros Adjuntos"), 12000001), -1);
    QTest::qWait(5);
    editor->BtnOKClick();
    // The first closing has already posted the change; a second posting here would mean that the
    // section forgot it had done so.
    EXPECT_EQ(stamp(QStringLiteral("13000020")), a2);
}

TEST_F(AttachmentsSectionTest, LockedFileIsListedAndCancelarKeepsTheEditorOnCloseAndOnCancel)
{
    attach(QStringLiteral("13000020"), QStringLiteral("12000001_informe.odt"));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Ficheros Adjuntos"), 12000001), -1);
    editor->show();
    openRow(QStringLiteral("13000020"));
    touch(QStringLiteral("12000001_informe.odt"));
    // The document's program holds a lock on it.
    const QByteArray path = QFile::encodeName(datos + QStringLiteral("/12000001_informe.odt"));
    // A lock by flock belongs to the open file description, so this separate open conflicts with
    // one made by the editor even though both are in the same process.
    const int fd = ::open(path.constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const QString before = stamp(QStringLiteral("13000020"));
    answer = 2; // "Cancelar"
    editor->BtnOKClick();
    // One question, its text ending with the list of locked files. With the answer 2 the editor
    // stays open and the record keeps its stamp, so the change isn't lost and can be posted later.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Ficheros Adjuntos sin actualizar:Se detectó")));
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("\n\n12000001_informe.odt\n")));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(stamp(QStringLiteral("13000020")), before) << "not posted while open";
    // The Cancel button runs the same check.
    editor->BtnCancelarClick();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(editor->isVisible());
    // The program closes the file: "Cerrar" now posts it.
    ::flock(fd, LOCK_UN);
    ::close(fd);
    QTest::qWait(5);
    editor->BtnOKClick();
    // Still two questions: with the lock gone the file is posted without asking.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_NE(stamp(QStringLiteral("13000020")), before);
}

TEST_F(AttachmentsSectionTest, PastedTextNamesAndWindowsCodePage)
{
    attach(QStringLiteral("13000020"), QStringLiteral("12000001_Texto.Txt"));
    attach(QStringLiteral("13000021"), QStringLiteral("12000001_Texto 2.Txt"));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Ficheros Adjuntos"), 12000001), -1);
    QApplication::clipboard()->setText(QStringLiteral("Ñandú 5 €"));
    QString proposed;
    QString typed;
    // Stands in for the name dialog: it notes the proposal and leaves it unchanged while typed is
    // null, otherwise it puts typed in its place.
    adj->AskName = [&](QString& name) {
        proposed = name;
        if (!typed.isNull())
            name = typed;
        return true;
    };
    adj->AnadirDesde(2);
    // Texto and Texto 2 are taken, so the next free number is 3.
    EXPECT_EQ(proposed, QStringLiteral("Texto 3"));
    QFile stored(datos + QStringLiteral("/12000001_Texto 3.Txt"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // In the Windows code page Ñ is D1, ú is FA and the euro sign is 80. The literal is split
    // after \xd1 because the following "a" is a hexadecimal digit and would be read as part of the
    // escape.
    EXPECT_EQ(stored.readAll(), QByteArray("\xd1" "and\xfa 5 \x80"));
    stored.close();
    EXPECT_EQ(adj->Rows().size(), 3);

    // A name that would leave the data folder is cleaned to a plain one.
    typed = QStringLiteral("../../fuera/x");
    adj->AnadirDesde(2);
    EXPECT_FALSE(QFile::exists(QDir(context->dataRoot()).filePath(QStringLiteral("fuera/x.Txt"))));
    EXPECT_FALSE(QDir(context->dataRoot()).exists(QStringLiteral("fuera")));
    // Still the two attached files and the one pasted before, so nothing was written under the
    // typed path.
    EXPECT_EQ(QDir(datos).entryList({QStringLiteral("12000001_*")}, QDir::Files).size(), 3) << "refused";

    // An existing name is replaced only after a "Sí".
    QApplication::clipboard()->setText(QStringLiteral("nuevo"));
    typed = QStringLiteral("Texto");
    // First the replacement is declined and the old content "uno" must survive; then the same
    // paste is accepted and the content becomes "nuevo".
    answer = 2;
    messages.clear();
    adj->AnadirDesde(2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Texto.Txt")));
    QFile old(datos + QStringLiteral("/12000001_Texto.Txt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("uno"));
    old.close();
    answer = 1;
    adj->AnadirDesde(2);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("nuevo"));
}

} // namespace
