// The notes section of the record editor on a real data folder: the daily
// heading, the two documents kept apart, the scrambled file and the card's
// moved change stamp, the toolbar following the caret, and the templates.
#include "patients/ui/PnlNotas.h"
#include "patients/ui/UnitDlgEditComun.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "support/ProgramFixture.h"
#include "support/ProgramWalk.h"
#include "support/Screenshot.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTest>

namespace {

// Opens the notes of one patient in the record editor, with a clock the tests can move. A test
// writes through the text widget, presses OK, and then either opens the notes again or reads the
// file in the data folder.
class NotesSectionTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
        editor = NewRecordEditor(*context);
        // Reads the member each time it is called, so a test moves to another day just by
        // assigning today before it opens the notes again.
        editor->Now = [this] { return today; };
        ASSERT_TRUE(context->facade().PostReg(QStringLiteral("12000001"),
                                              QStringLiteral("|Tabla:Paciente|Nombre:Luis|Sexo:1|"), false));
        ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
        notes = static_cast<TPnlNotas*>(editor->Section(QStringLiteral("PnlNotas")));
        ASSERT_TRUE(notes);
        ASSERT_TRUE(context->moduleHooks().dataFolderFiles);
    }
    void TearDown() override
    {
        editor.reset();
        ProgramFixture::TearDown();
    }
    // The two documents are separate files in the data folder; the private one has the same name
    // with a "2" at the end.
    QString path(bool privadas) const
    {
        return QDir(root.path()).filePath(QStringLiteral("Datos/12000001_NOTAS.TXE") + (privadas ? "2" : ""));
    }
    // The flag chooses between the two documents, so it has to be set before Prepare loads one.
    // The id passed is the patient's own, because notes belong to the patient card and not to a
    // separate record.
    void open(bool privadas)
    {
        editor->EditandoNotasPrivadas = privadas;
        ASSERT_EQ(editor->Prepare(QStringLiteral("Notas"), 12000001), -1);
    }
    void save()
    {
        editor->BtnOKClick();
    }
    // The change stamp on the patient card. Comparing it before and after a save shows whether the
    // card was posted again.
    QString stamp()
    {
        return GetRegStr(context->facade().GetReg(QStringLiteral("12000001")), QStringLiteral("FechaRecUTC"));
    }

    std::unique_ptr<TDlgEditComun> editor;
    TPnlNotas* notes = nullptr;
    TDateTime today = EncodeDateTime(2025, 5, 5, 10, 0, 0, 0);
};

TEST_F(NotesSectionTest, HeadingOncePerDayTheTwoDocumentsApartAndTheStoredFile)
{
    open(false);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editar... Notas"));
    EXPECT_EQ(notes->Notas->toPlainText(), QStringLiteral(">>> Lunes, 5 Mayo 2025\n\n\n"));
    // Inserted wherever opening left the caret. The comparison after reopening finds this text
    // directly under the heading, which confirms that position.
    notes->Notas->textCursor().insertText(QStringLiteral("Cena ligera, Ñandú"));
    const QString before = stamp();
    // A short pause, so that a stamp taken by the save can differ from the one just read.
    QTest::qWait(5);
    save();
    ASSERT_TRUE(QFile::exists(path(false)));
    EXPECT_FALSE(QFile::exists(path(true)));
    // The notes file must not be readable by the group or by other users.
    EXPECT_EQ(QFile(path(false)).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QFile f(path(false));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("rtf1")) << "stored scrambled";
    // The file's bytes are first turned into text, and the scrambler is then applied to get the
    // RTF back.
    const QString clear = ScrambleStoredText(AnsiToUnicode(bytes), QString(), 1);
    EXPECT_TRUE(clear.startsWith(QStringLiteral("{\\rtf1")));
    // In Windows-1252 the byte D1 is Ñ and FA is ú, so this is how "Ñandú" is spelled in the RTF.
    EXPECT_TRUE(clear.contains(QStringLiteral("\\'d1and\\'fa"))) << "Windows-1252 escapes";
    EXPECT_NE(stamp(), before) << "the card was posted again";

    // The same day: no second heading; the caret on the first empty line.
    open(false);
    EXPECT_EQ(notes->Notas->toPlainText(), QStringLiteral(">>> Lunes, 5 Mayo 2025\nCena ligera, Ñandú\n\n"));
    // A later day: the new heading above, two empty lines, caret below it.
    today = EncodeDateTime(2025, 5, 7, 8, 0, 0, 0);
    open(false);
    const QString heading = QStringLiteral(">>> Miércoles, 7 Mayo 2025");
    // The first line break ends the new heading and the other two are the empty lines above the
    // older one.
    EXPECT_TRUE(notes->Notas->toPlainText().startsWith(heading + QStringLiteral("\n\n\n>>> Lunes, 5 Mayo 2025")));
    // QTextDocument counts a paragraph break as one position, so the heading's length plus one is
    // the start of the line below it.
    EXPECT_EQ(notes->Notas->textCursor().position(), heading.size() + 1);

    // The private notes never show the notes.
    open(true);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editar... Notas Privadas"));
    EXPECT_FALSE(notes->Notas->toPlainText().contains(QStringLiteral("Cena")));
    notes->Notas->textCursor().insertText(QStringLiteral("Privado"));
    save();
    ASSERT_TRUE(QFile::exists(path(true)));
    open(false);
    EXPECT_FALSE(notes->Notas->toPlainText().contains(QStringLiteral("Privado")));
    EXPECT_TRUE(notes->Notas->toPlainText().contains(QStringLiteral("Cena")));
}

// Checks the toolbar in two ways, through the state the editor reports and through the buttons
// themselves. It then applies size, style, colour and alignment to one word and opens the notes
// again to see that they survive the stored file.
TEST_F(NotesSectionTest, ToolbarFollowsTheCaretAndStyleButtonsToggle)
{
    open(false);
    QTextEdit* e = notes->Notas;
    // The heading is bold: the caret in it presses the bold button.
    QTextCursor c = e->textCursor();
    c.setPosition(3);
    e->setTextCursor(c);
    EXPECT_TRUE(notes->Editor->ToolbarShown().bold);
    EXPECT_EQ(notes->Editor->BtnVrIcoBold->BtnState, BtnTag::Pressed);
    // Into the empty line below: released.
    c.setPosition(QStringLiteral(">>> Lunes, 5 Mayo 2025").size() + 1);
    // textCursor() returns a copy, so moving it has no effect on the widget until it is set back.
    e->setTextCursor(c);
    EXPECT_FALSE(notes->Editor->ToolbarShown().bold);
    EXPECT_EQ(notes->Editor->BtnVrIcoBold->BtnState, BtnTag::AtRest);
    EXPECT_EQ(notes->Editor->BtnIcoTam->Hint(), QStringLiteral("10"));
    EXPECT_EQ(notes->Editor->BtnIcoFont->Hint(), QStringLiteral("Fuente: Arial|abc"));
    // Centring the paragraph presses centre and releases left.
    notes->Editor->BtnVrIcoCenter->Click();
    EXPECT_TRUE(notes->Editor->ToolbarShown().center);
    EXPECT_EQ(notes->Editor->BtnVrIcoCenter->BtnState, BtnTag::Pressed);
    EXPECT_EQ(notes->Editor->BtnVrIcoLeft->BtnState, BtnTag::AtRest);
    // The size menu: no choice changes nothing; 14 applies.
    e->textCursor().insertText(QStringLiteral("texto"));
    c = e->textCursor();
    c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
    // The menu answers with a position counted from 1, and 0 means that nothing was chosen. The
    // later answer of 5 is therefore the fifth size: 8, 9, 10, 12, 14.
    notes->Editor->ChooseMenu = [](const QString& title, const QStringList& items, const QString&) {
        EXPECT_EQ(title, QStringLiteral("Tamaño"));
        EXPECT_EQ(items.join(u','), QStringLiteral("8,9,10,12,14,16,18,20,22,24"));
        return 0;
    };
    notes->Editor->BtnIcoTam->Click();
    EXPECT_EQ(notes->Editor->BtnIcoTam->Hint(), QStringLiteral("10"));
    notes->Editor->ChooseMenu = [](const QString&, const QStringList&, const QString&) { return 5; };
    notes->Editor->BtnIcoTam->Click();
    EXPECT_EQ(notes->Editor->BtnIcoTam->Hint(), QStringLiteral("14"));
    // Bold and italic on, then bold off: italic stays.
    notes->Editor->BtnVrIcoBold->Click();
    notes->Editor->BtnVrIcoItalic->Click();
    notes->Editor->BtnVrIcoBold->Click();
    const QTextCharFormat f = e->textCursor().charFormat();
    // Switching bold off is checked as a weight below DemiBold, not as one exact weight.
    EXPECT_LT(f.fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(f.fontItalic());
    EXPECT_EQ(f.fontPointSize(), 14);
    // The colour grid applies a colour and hides.
    notes->Editor->BtnVrIcoColor->Click();
    EXPECT_FALSE(notes->Editor->ColorGrid1->isHidden());
    notes->Editor->ColorGridChoose(TRichTextEditor::GridColours()[9]);
    EXPECT_TRUE(notes->Editor->ColorGrid1->isHidden());
    EXPECT_EQ(e->textCursor().charFormat().foreground().color(), QColor(255, 0, 0));
    save();
    open(false);
    // The day has not changed, so no new heading pushes the text down and the word is still in the
    // paragraph under the first heading.
    const QTextBlock centred = notes->Notas->document()->findBlock(QStringLiteral(">>> Lunes, 5 Mayo 2025").size() + 1);
    EXPECT_EQ(centred.text(), QStringLiteral("texto"));
    // The mask keeps only the horizontal part of the alignment flags for the comparison.
    EXPECT_EQ(centred.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat back = centred.begin().fragment().charFormat();
    EXPECT_TRUE(back.fontItalic());
    EXPECT_EQ(back.fontPointSize(), 14);
    EXPECT_EQ(back.foreground().color(), QColor(255, 0, 0));
}

// Saves a selection as a template file, then loads it back at the end of the notes. The menu
// entries are numbered from 1 with the separator included, so the six flags of MenuEnables stand
// for cut, copy, paste, separator, save template and load template. Actions 5 and 6 are the last
// two.
TEST_F(NotesSectionTest, TemplatesHoldThePlainTextInWindows1252)
{
    open(false);
    // The clipboard is shared with the other tests, so it is emptied to have the paste entry
    // disabled.
    QApplication::clipboard()->clear();
    QTextEdit* e = notes->Notas;
    QTextCursor c = e->textCursor();
    c.setPosition(0);
    e->setTextCursor(c);
    EXPECT_EQ(notes->Editor->MenuEnables(), QStringLiteral("F|F|F|T|F|F")) << "no selection, clipboard or template";
    c.insertText(QStringLiteral("Niño "));
    c.setPosition(0);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
    const QString file = QDir(root.path()).filePath(QStringLiteral("Recursos/Desayuno.PDT"));
    notes->ChooseTemplate = [&](tMenuPlantilla mode) {
        EXPECT_EQ(mode, tMenuPlantilla::mmGuardar);
        return file;
    };
    notes->Editor->MenuAction(5);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds only the characters, with ñ as the single byte F1. The escape in the literal
    // ends before the "o", which is not a hexadecimal digit.
    EXPECT_EQ(f.readAll(), QByteArray("Ni\xf1o >>> Lunes, 5 Mayo 2025"));
    f.close();
    // The selection enables cut, copy and save, and the file just written enables loading; paste
    // stays off because the clipboard is still empty.
    EXPECT_EQ(notes->Editor->MenuEnables(), QStringLiteral("T|T|F|T|T|T"));
    // Loading inserts the text unformatted at the caret.
    c.clearSelection();
    c.movePosition(QTextCursor::End);
    e->setTextCursor(c);
    // Resets the format at the caret. The selection came from the bold heading, so the weight
    // check below shows that the template brought no bold with it.
    e->setCurrentCharFormat(QTextCharFormat());
    notes->ChooseTemplate = [&](tMenuPlantilla mode) {
        EXPECT_EQ(mode, tMenuPlantilla::mmAbrir);
        return file;
    };
    notes->Editor->MenuAction(6);
    EXPECT_TRUE(e->toPlainText().endsWith(QStringLiteral("Niño >>> Lunes, 5 Mayo 2025")));
    EXPECT_LT(e->textCursor().charFormat().fontWeight(), QFont::DemiBold);
    // Cancelling the template menu does nothing.
    notes->ChooseTemplate = [](tMenuPlantilla) { return QString(); };
    // An empty path is how the chooser reports a cancel, so the text must be the same before and
    // after the action.
    const QString text = e->toPlainText();
    notes->Editor->MenuAction(6);
    EXPECT_EQ(e->toPlainText(), text);
}

// Enter in a dialog can press its default button. Here it has to stay in the text, so the editor
// remains open and no file is written.
TEST_F(NotesSectionTest, EnterStartsANewParagraphInsteadOfSaving)
{
    open(false);
    editor->show();
    QApplication::processEvents();
    notes->Notas->setFocus();
    QTest::keyClicks(notes->Notas, QStringLiteral("uno"));
    QTest::keyClick(notes->Notas, Qt::Key_Return);
    QTest::keyClicks(notes->Notas, QStringLiteral("dos"));
    // Shift with Enter may insert a line separator instead of a paragraph, but toPlainText gives
    // "\n" for both.
    QTest::keyClick(notes->Notas, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(notes->Notas, QStringLiteral("tres"));
    EXPECT_TRUE(editor->isVisible()) << "Enter did not press OK";
    EXPECT_TRUE(notes->Notas->toPlainText().contains(QStringLiteral("uno\ndos\ntres")))
        << notes->Notas->toPlainText().toStdString();
    EXPECT_FALSE(QFile::exists(path(false)));
    editor->hide();
}

TEST_F(NotesSectionTest, Screenshot)
{
    QApplication::clipboard()->clear();
    open(false);
    QTextCursor c = notes->Notas->textCursor();
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    c.insertText(QStringLiteral("Refiere buena adherencia a la dieta."), red);
    editor->show();
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("record_editor_notes"));
    // The right-click menu over the selected sentence, shot while it is open.
    c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    notes->Notas->setTextCursor(c);
    QStringList items;
    // Queued before the click that opens the menu. It collects the entries and takes the picture
    // while the menu is open, then hides it so that the test can go on.
    WhenMenuShown([&](TDlgMenu* menu) {
        for (const MenuEntry& e : menu->Entries())
            items << (e.separator ? QStringLiteral("-") : e.text + (e.enabled ? QString() : QStringLiteral(" (off)")));
        SaveScreenshotWithMenu(editor.get(), menu, QStringLiteral("record_editor_notes_menu"));
        menu->hide();
    });
    // The pointer at the end of the sentence, where the menu opens.
    QCursor::setPos(notes->Notas->viewport()->mapToGlobal(QPoint(230, 30)));
    // The same point as the pointer's, here in the coordinates of the text area. Loading is
    // expected to be off because this test saves no template.
    notes->Editor->NotasMouseDown(QPoint(230, 30));
    EXPECT_EQ(items.join(u','), QStringLiteral("Cortar,Copiar,Pegar (off),-,Guardar selección como plantilla...,"
                                               "Cargar plantilla... (off)"));
    editor->hide();
}

} // namespace
