// The vector icon editor (developer builds only): commits through the move
// panel, the polygon panel, the value sliders and the handles; the clipboard;
// icon commands and their errors; muting; the icon data file written back and
// read again; edits seen at once by the rest of the program.
#ifdef Q11_DEVELOPER_TOOLS

#include "core/Errors.h"
#include "platform/canvas/ImageCanvas.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/UnitDlgVectorRendersEdit.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs f and returns the message of the AppError it throws, or a null string when f returns
// normally. A test that expects an error therefore fails on the comparison if nothing was thrown.
// Other exception types are not caught here and reach gtest.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const AppError& e) {
        return e.message();
    }
    return QString();
}

class VectorIconEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each icon ends in a carriage return and its fields are separated by bars. The colour
        // $996416 has its bytes in blue, green, red order, which is why a later test expects the
        // swatch 0x16, 0x64, 0x99. The 1200 in Arco lies outside the slider range on purpose and
        // drives the clamping check.
        renders.SetListaDeIconos(QStringLiteral("N:Default|C:$996416|R:200:200:800:800|\r"
                                                "N:Linea|C:Red|L:100:100:900:900\r"
                                                "N:Arco|C:Blue|A:500:500:200:-250:250|P:1:130|L:1200:100:900:900\r"));
        editor = std::make_unique<TDlgVectorRendersEdit>(renders, dir.filePath(QStringLiteral("DlgVectorRenders.INI")),
                                                         dir.filePath(QStringLiteral("MuteList.txt")));
        // Stands in for the modal question: it records the title and answers at once, so no test
        // waits for a click. Error reports pass through it too, which is how a test can look for
        // the title "Error".
        editor->askChoice = [this](const QString& title, const QString&, const QString&, int) {
            asked << title;
            return answer;
        };
        editor->resize(900, 600);
        editor->show(); // lays the canvas out; the first showing builds the library view
    }
    // value() gives an empty string for an index out of range, so a missing icon shows up as a
    // failed comparison, not as a crash.
    QString entry(int i) const { return renders.ListaDeIconos().value(i); }

    QTemporaryDir dir;
    TDlgVectorRenders renders;
    // Declared after renders and dir, so it is destroyed before the library and the folder it was
    // built on.
    std::unique_ptr<TDlgVectorRendersEdit> editor;
    QStringList asked;
    // Number of the button the stub reports: 1 is "Sí" or "Guardar", 2 is "No" or "No Guardar", 3
    // is "Continua". Tests set it just before the action that asks.
    int answer = 0;
};

TEST_F(VectorIconEditor, MovePanelRewritesEveryLineAndFreesTheCache)
{
    // Zoom multiplies every coordinate, by 1.01 plainly and by 1.1 with shift: 900 becomes 909 or
    // 990. Moves add or subtract 1 unit, or 10 with shift, on one axis only, and y grows
    // downwards, so Down turns 100:100 into 100:101.
    const struct {
        TDlgVectorRendersEdit::MoveCommand command;
        bool shift;
        const char* want;
    } cases[] = {
        {TDlgVectorRendersEdit::MoveCommand::ZoomIn, false, "L:101:101:909:909"},
        {TDlgVectorRendersEdit::MoveCommand::ZoomIn, true, "L:110:110:990:990"},
        {TDlgVectorRendersEdit::MoveCommand::Left, true, "L:90:100:890:900"},
        {TDlgVectorRendersEdit::MoveCommand::Down, false, "L:100:101:900:901"},
    };
    for (const auto& c : cases) {
        // Each case starts again from the same coordinates; otherwise the expected numbers would
        // depend on the cases before it.
        renders.SetIcono(1, QStringLiteral("N:Linea|C:Red|L:100:100:900:900"));
        ASSERT_TRUE(editor->SelectIcon(1));
        // Puts one image in the cache. Without the check that follows, a count of zero after the
        // move would prove nothing.
        renders.Icon(QStringLiteral("Linea"), 32, 32);
        ASSERT_GT(renders.CacheCount(), 0);
        editor->MoveAll(c.command, c.shift);
        EXPECT_EQ(entry(1), QStringLiteral("N:Linea|C:Red|") + QString::fromLatin1(c.want));
        EXPECT_EQ(editor->lineList()->item(2)->text(), QString::fromLatin1(c.want)) << "the list follows";
        EXPECT_EQ(renders.CacheCount(), 0) << "every commit frees the render cache";
        EXPECT_TRUE(editor->HayCambios);
    }
}

TEST_F(VectorIconEditor, PolygonPanelSlidersAndButtonStates)
{
    ASSERT_TRUE(editor->SelectIcon(2));
    // The name line can be neither deleted, duplicated nor moved.
    editor->SetCurrentLine(0);
    EXPECT_FALSE(editor->lineButton(QStringLiteral("BtnDeleteLine"))->isEnabled());
    EXPECT_FALSE(editor->lineButton(QStringLiteral("BtnDuplicateLine"))->isEnabled());
    EXPECT_FALSE(editor->lineButton(QStringLiteral("BtnDown"))->isEnabled());
    editor->SetCurrentLine(1);
    EXPECT_FALSE(editor->lineButton(QStringLiteral("BtnUp"))->isEnabled());
    EXPECT_TRUE(editor->lineButton(QStringLiteral("BtnColor"))->isEnabled());
    EXPECT_FALSE(editor->palettePanel()->isHidden());
    EXPECT_EQ(editor->swatchColour(0), QColor(0x16, 0x64, 0x99)) << "first C colour of the library";

    // An arc keeps its negative start: sliders 4 and 5 reach -1000 for arcs.
    editor->SetCurrentLine(2);
    // Showing a line loads its values into the sliders, and that alone must not count as an edit
    // while every value is in range.
    EXPECT_FALSE(editor->HayCambios);
    // Sliders and their labels count from 1 in field order, so for an arc 3 is the radius and 4
    // the start value.
    EXPECT_EQ(editor->slider(4)->value(), -250);
    EXPECT_EQ(editor->sliderLabel(3)->text(), QStringLiteral("radio = 200"));
    EXPECT_TRUE(entry(2).contains(QStringLiteral("|A:500:500:200:-250:250|")));

    // "P:1:130" unticked gives "P:0:130"; a typed width replaces the third field.
    editor->SetCurrentLine(3);
    // The box mirrors the first field after P and the edit shows the second. Each setter rewrites
    // its own field and leaves the other as it was.
    EXPECT_TRUE(editor->independentBox()->isChecked());
    EXPECT_EQ(editor->widthEdit()->text(), QStringLiteral("130"));
    editor->SetLineasIndependientes(false);
    EXPECT_TRUE(entry(2).contains(QStringLiteral("|P:0:130|"))) << entry(2).toStdString();
    editor->SetGrosorDeLinea(QStringLiteral("50"));
    EXPECT_TRUE(entry(2).contains(QStringLiteral("|P:0:50|")));

    // A value beyond the slider's range is clamped and written: a change.
    editor->HayCambios = false;
    editor->SetCurrentLine(4);
    EXPECT_EQ(editor->slider(1)->value(), 1000);
    EXPECT_TRUE(entry(2).endsWith(QStringLiteral("|L:1000:100:900:900")));
    EXPECT_TRUE(editor->HayCambios);
    // A straight line has four values, so the fifth slider, which arcs need, is hidden.
    EXPECT_TRUE(editor->slider(5)->isHidden());
    editor->SetSliderPosition(2, 333);
    EXPECT_TRUE(entry(2).endsWith(QStringLiteral("|L:1000:333:900:900")));
}

TEST_F(VectorIconEditor, HandlesMoveThePointsOfTheCurrentLine)
{
    ASSERT_TRUE(editor->SelectIcon(1));
    editor->SetCurrentLine(2);
    const int factor = editor->Factor;
    // A canvas that was never laid out would make the pixel positions below meaningless.
    ASSERT_GT(factor, 100);
    // Converts canvas pixels to icon units, where the canvas side of factor pixels spans 1000
    // units. With a factor of 500, pixel 125 gives 250. The expected texts use the same rounding,
    // so they hold for any canvas size.
    const auto units = [factor](int px) { return QString::number(std::lround(px * 1000.0 / factor)); };
    // A straight line has one handle for each end point, so handles 3 and 4 belong to other
    // shapes.
    EXPECT_FALSE(editor->handle(1)->isHidden());
    EXPECT_TRUE(editor->handle(3)->isHidden());
    editor->DragHandleTo(2, QPoint(factor / 2, factor / 4));
    EXPECT_EQ(entry(1), QStringLiteral("N:Linea|C:Red|L:100:100:900:900")) << "nothing until the release";
    editor->ReleaseHandle();
    EXPECT_EQ(entry(1), QStringLiteral("N:Linea|C:Red|L:100:100:%1:%2").arg(units(factor / 2), units(factor / 4)));
    // Slider 3 holds the x of the second point, the one just dragged.
    EXPECT_EQ(QString::number(editor->slider(3)->value()), units(factor / 2)) << "the sliders follow";

    // Arcs: the centre handle moves the centre, the second one sets the radius
    // as its distance from the centre.
    ASSERT_TRUE(editor->SelectIcon(2));
    editor->SetCurrentLine(2);
    EXPECT_FALSE(editor->handle(4)->isHidden());
    const int px = factor * 800 / 1000;
    editor->DragHandleTo(2, QPoint(px, factor / 2));
    editor->ReleaseHandle();
    // The radius is computed from the rounded units, not written as a fixed 300, because the pixel
    // division can be off by one. With a factor of 500 the handle lands on 800:500, which is 300
    // from the centre; with 501 it lands on 798:499 and the radius rounds to 298.
    const QString radius = QString::number(std::lround(std::hypot(units(px).toInt() - 500, units(factor / 2).toInt() - 500)));
    EXPECT_TRUE(entry(2).contains(QStringLiteral("|A:500:500:%1:-250:250|").arg(radius))) << entry(2).toStdString();
}

TEST_F(VectorIconEditor, LineCommandsAndClipboard)
{
    ASSERT_TRUE(editor->SelectIcon(1));
    // Answers the shape menu with choice 2, which adds a straight line.
    editor->askPopup = [](const QString&) { return 2; };
    editor->BtnEditLineClick(TDlgVectorRendersEdit::LineCommand::Add);
    const QStringList items = entry(1).split(u'|');
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items.last().startsWith(QStringLiteral("L:")) && items.last().endsWith(u':')) << "trailing colon";
    // The added line becomes the current one, and the selection follows it when it moves up.
    // Delete therefore removes that line and leaves the original text.
    EXPECT_EQ(editor->IxLinea, 3);
    editor->BtnEditLineClick(TDlgVectorRendersEdit::LineCommand::Up);
    EXPECT_EQ(entry(1).split(u'|').at(2), items.last());
    EXPECT_EQ(editor->IxLinea, 2);
    editor->BtnEditLineClick(TDlgVectorRendersEdit::LineCommand::Delete);
    EXPECT_EQ(entry(1), QStringLiteral("N:Linea|C:Red|L:100:100:900:900"));

    // Copy two lines, paste them after the last: they keep their order.
    editor->SelectLines({1, 2});
    editor->BtnCopyClick();
    editor->SetCurrentLine(2);
    editor->BtnPasteClick(false);
    EXPECT_EQ(entry(1), QStringLiteral("N:Linea|C:Red|L:100:100:900:900|C:Red|L:100:100:900:900"));
    // Cut keeps the name line even when it is selected.
    editor->SelectLines({0, 3, 4});
    editor->BtnCutClick();
    EXPECT_EQ(entry(1), QStringLiteral("N:Linea|C:Red|L:100:100:900:900"));

    QGuiApplication::clipboard()->setText(QStringLiteral("L:1:2:3:4"));
    const QString before = entry(1);
    // With true, a lone shape line on the clipboard is refused, and the icon must come out of the
    // failed paste unchanged.
    EXPECT_EQ(errorOf([&] { editor->BtnPasteClick(true); }), QStringLiteral("Invalid Clipboar Text"));
    EXPECT_EQ(entry(1), before);
}

TEST_F(VectorIconEditor, IconCommandsAndTheirErrors)
{
    editor->askName = [](const QString&, QString& value) {
        value = QStringLiteral("Icono nuevo");
        return true;
    };
    editor->BtnEditIconClick(TDlgVectorRendersEdit::IconCommand::Add);
    // The space in the typed name is stored as an underscore. The new icon goes to the end of the
    // list with a red rectangle as its starting content.
    EXPECT_EQ(entry(3), QStringLiteral("N:Icono_nuevo|C:Red|R:200:200:800:800|"));
    EXPECT_EQ(editor->SelectedIcon(), 3);
    EXPECT_EQ(errorOf([&] { editor->BtnEditIconClick(TDlgVectorRendersEdit::IconCommand::Add); }),
              QStringLiteral("E139: Ya existe este nombre"));
    // A rename to its own name is refused too.
    editor->askName = [](const QString&, QString&) { return true; };
    EXPECT_EQ(errorOf([&] { editor->BtnEditIconClick(TDlgVectorRendersEdit::IconCommand::Rename); }),
              QStringLiteral("E139: Ya existe este nombre"));
    // Three icons plus the one added: the refused second Add must leave no entry behind.
    EXPECT_EQ(renders.ListaDeIconos().size(), 4);

    // Delete asks; "No" keeps the icon, "Sí" removes it and selects the one now at its place.
    ASSERT_TRUE(editor->SelectIcon(1));
    answer = 2;
    editor->BtnEditIconClick(TDlgVectorRendersEdit::IconCommand::Delete);
    EXPECT_EQ(renders.ListaDeIconos().size(), 4);
    answer = 1;
    editor->BtnEditIconClick(TDlgVectorRendersEdit::IconCommand::Delete);
    EXPECT_EQ(asked.last(), QStringLiteral("ELIMINAR ICONO"));
    EXPECT_EQ(renders.BuscaIcono(QStringLiteral("Linea")), -1);
    // After the removal Arco moves from index 2 to index 1, the place Linea had.
    EXPECT_EQ(editor->CurrentMacroName, QStringLiteral("Arco"));

    // The filter hides every icon: nothing is selected, Duplicate and Rename refuse.
    editor->SetFilter(QStringLiteral("zzz"));
    EXPECT_TRUE(editor->VisibleThumbnails().isEmpty());
    EXPECT_EQ(errorOf([&] { editor->BtnEditIconClick(TDlgVectorRendersEdit::IconCommand::Duplicate); }),
              QStringLiteral("E134: Select icon First."));
    // The filter ignores case and matches part of a name: "ARC" finds Arco.
    editor->SetFilter(QStringLiteral("ARC"));
    EXPECT_EQ(editor->VisibleThumbnails(), QStringList{QStringLiteral("Arco")});
}

TEST_F(VectorIconEditor, MutedLineIsSavedButNotDrawn)
{
    // A horizontal line at half height, so the middle pixel of a 40 by 40 rendering lies on it.
    renders.SetIcono(1, QStringLiteral("N:Linea|C:Red|L:0:500:1000:500"));
    ASSERT_TRUE(editor->SelectIcon(1));
    // Renders anew at every call, so the same expression tells whether the line is drawn before
    // muting, while muted and after closing.
    auto centre = [&] { return QColor::fromRgba(renders.Icon(QStringLiteral("Linea"), 40, 40).pixel(20, 20)); };
    EXPECT_GT(centre().alpha(), 100);
    editor->SetCurrentLine(2);
    editor->BtnMuteClick();
    EXPECT_EQ(entry(1), QStringLiteral("N:Linea|C:Red|L:0:500:1000:500")) << "the line stays in the text";
    EXPECT_EQ(centre().alpha(), 0) << "but is not drawn";
    // This pixel lies on the muted line. Red paint would leave its green value near 0, so a high
    // one means that only the light background is there.
    EXPECT_GT(qGreen(editor->canvasImage().pixel(editor->Factor / 4, editor->Factor / 2)), 200)
        << "the canvas shows the checkerboard only";

    const QString file = dir.filePath(QStringLiteral("VectorIcons.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The save needs an existing file with at least one icon line; a missing file or one without
    // icons is refused.
    f.write("# heading\nN:Old|L:1:1:2:2\n");
    f.close();
    editor->PathFileOfIconList = file;
    answer = 1; // "Guardar"
    // Closing asks first, and answer 1 writes the library before the window goes away.
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("N:Linea|C:Red|L:0:500:1000:500\n")));
    f.close();
    // The mute list is kept in the developer folder, and muting stops when the editor closes.
    QFile mute(dir.filePath(QStringLiteral("MuteList.txt")));
    ASSERT_TRUE(mute.open(QIODevice::ReadOnly));
    // A muted line is identified by the icon name, an underscore and the line's own text, not by
    // its position.
    EXPECT_EQ(QString::fromUtf8(mute.readAll()).trimmed(), QStringLiteral("Linea_L:0:500:1000:500"));
    EXPECT_GT(centre().alpha(), 100) << "drawn again once the editor is closed";
}

TEST_F(VectorIconEditor, WrittenDataFileReloadsToTheSameLibrary)
{
    editor->PathFileOfIconList.clear();
    // The errors tell the cases apart: E152 when no path is set, E154 when the path names no
    // existing file, with that path at the end of the message.
    EXPECT_TRUE(errorOf([&] { editor->GuardaBiblioteca(); }).startsWith(QStringLiteral("E152")));
    editor->PathFileOfIconList = dir.filePath(QStringLiteral("missing.txt"));
    EXPECT_EQ(errorOf([&] { editor->GuardaBiblioteca(); }).left(5), QStringLiteral("E154:"));
    EXPECT_TRUE(errorOf([&] { editor->GuardaBiblioteca(); }).endsWith(dir.filePath(QStringLiteral("missing.txt"))));

    const QString file = dir.filePath(QStringLiteral("VectorIcons.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# The built-in vector icons.\n# Second heading line.\nN:Old|L:1:1:2:2\n");
    f.close();
    ASSERT_TRUE(editor->SelectIcon(1));
    // Makes the library differ from its starting text, so the flag checked after the save has
    // something to clear.
    editor->MoveAll(TDlgVectorRendersEdit::MoveCommand::ZoomIn, true);
    editor->PathFileOfIconList = file;
    editor->GuardaBiblioteca();
    EXPECT_FALSE(editor->HayCambios);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("VectorIcons*")}, QDir::Files).size(), 2)
        << "the old file is kept under a time-stamped name";
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    // The heading lines survive, while the old icon line is replaced: Default follows the heading
    // directly.
    EXPECT_TRUE(text.startsWith(QStringLiteral("# The built-in vector icons.\n# Second heading line.\nN:Default|")));
    QString library;
    // Turns the file back into library text: headings are skipped and each icon line gets the
    // carriage return that SetListaDeIconos expects as separator.
    for (const QString& line : text.split(u'\n'))
        if (line.startsWith(QLatin1String("N:")))
            library += line + u'\r';
    TDlgVectorRenders reloaded;
    reloaded.SetListaDeIconos(library);
    EXPECT_EQ(reloaded.ListaDeIconos(), renders.ListaDeIconos());

    // A file without icon lines is not the icon data file: nothing is written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int main() {}\n");
    f.close();
    EXPECT_TRUE(errorOf([&] { editor->GuardaBiblioteca(); }).startsWith(QStringLiteral("E159")));
}

TEST_F(VectorIconEditor, CloseQuestionKeepsOrDropsTheChanges)
{
    ASSERT_TRUE(editor->SelectIcon(1));
    editor->MoveAll(TDlgVectorRendersEdit::MoveCommand::Right, false);
    answer = 3; // "Continua"
    editor->close();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->HayCambios);
    // No path was set in this test, so the save that closing starts fails, and a failed save must
    // not close the editor and lose the edits.
    answer = 1; // "Guardar" without a file: E152 shown, the editor stays open
    editor->close();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(asked.contains(QStringLiteral("Error")));
    answer = 2; // "No Guardar": closes with the library edited in memory
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    // Declining to save skips only the file. The move by 1 unit stays in the library.
    EXPECT_EQ(entry(1), QStringLiteral("N:Linea|C:Red|L:101:100:901:900"));
}

// Works on the library shared by the whole program instead of the fixture's own, because the point
// is that an edit reaches users of that library who know nothing of the editor.
TEST(VectorIconEditorLive, AnEditShowsAtOnceInAnotherWindowsIcon)
{
    QTemporaryDir dir;
    CargaIconosVectoriales();
    TDlgVectorRenders& renders = *DlgVectorRenders();
    const int ix = renders.BuscaIcono(QStringLiteral("Default"));
    ASSERT_GE(ix, 0);
    // Kept so that the shared library can be put back for the tests that run after this one.
    const QString original = renders.ListaDeIconos().at(ix);
    // Another window's painted icon, drawn through the render cache.
    const QImage before = renders.Icon(QStringLiteral("Default"), 32, 32);
    TDlgVectorRendersEdit editor(renders, dir.filePath(QStringLiteral("DlgVectorRenders.INI")), QString());
    editor.resize(800, 600);
    editor.show();
    ASSERT_TRUE(editor.SelectIcon(ix));
    editor.MoveAll(TDlgVectorRendersEdit::MoveCommand::Right, true);
    const QImage after = renders.Icon(QStringLiteral("Default"), 32, 32);
    EXPECT_NE(before, after);
    renders.SetIcono(ix, original);
    // Drops the images drawn from the moved icon, so that later requests render the restored text.
    renders.LiberaRenders();
}

TEST(Screenshots, VectorIconEditor)
{
    QTemporaryDir dir;
    CargaIconosVectoriales();
    TDlgVectorRenders& renders = *DlgVectorRenders();
    QImage calco(400, 400, QImage::Format_RGB32);
    calco.fill(QColor(255, 230, 200));
    {
        // The inner scope ends the canvas, and with it the painting, before the image is saved.
        ImageCanvas c(calco);
        c.fillPolygon(QPolygonF({QPointF(80, 320), QPointF(200, 60), QPointF(320, 320)}), QColor(200, 120, 60),
                      Qt::WindingFill);
    }
    const QString calcoFile = dir.filePath(QStringLiteral("calco.png"));
    ASSERT_TRUE(calco.save(calcoFile));
    TDlgVectorRendersEdit editor(renders, dir.filePath(QStringLiteral("DlgVectorRenders.INI")), QString());
    editor.resize(1100, 680);
    editor.show();
    ASSERT_TRUE(editor.SelectIcon(renders.BuscaIcono(QStringLiteral("Añadir"))));
    editor.CargaCalco(calcoFile);
    editor.SetCalcoVisible(true);
    editor.ToggleCalcoPanel();
    editor.SetCurrentLine(7); // the arc: four handles
    EXPECT_FALSE(editor.handle(4)->isHidden());
    SaveScreenshot(&editor, QStringLiteral("DlgVectorRenders"));
    // With the flag cleared, closing needs no question about saving; this test does not replace
    // askChoice, so nobody would answer it.
    editor.HayCambios = false;
    editor.close();
}

} // namespace

#endif
