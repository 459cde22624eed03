// The photo library's rules without windows.
#include "patients/PhotoLibraryRules.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Photos;

namespace {

// Checks the photo rules on plain rows, with temporary files only for the folder list. Strip turns
// file names into rows that carry nothing but FileName, the rule under test changes or reads them,
// and Names turns them back into a list that one comparison can check. A row with an empty
// FileName stands for the free slot of the selection strip. Each test builds its own data, so the
// tests need no order, but inside the drop and click tests every call starts from the state the
// last one left.
FotoRows Strip(const QStringList& names)
{
    FotoRows rows;
    for (const QString& n : names) {
        FotoRow r;
        r.FileName = n;
        rows.append(r);
    }
    return rows;
}

// Keeps empty names too, so comparing the result also checks how many free slots there are and
// where they stand.
QStringList Names(const FotoRows& rows)
{
    QStringList out;
    for (const FotoRow& r : rows)
        out << r.FileName;
    return out;
}

} // namespace

TEST(PhotoLibraryRules, StripNormalisationKeepsOneEmptySlotAtTheEnd)
{
    // Empty rows go, filled ones keep their order and one empty row closes the strip. The third
    // case shrinks from six rows to three, while an empty list grows to one.
    struct Case { QStringList in, out; } cases[] = {
        {{}, {QString()}},
        {{QStringLiteral("a")}, {QStringLiteral("a"), QString()}},
        {{QString(), QStringLiteral("a"), QString(), QString(), QStringLiteral("b"), QString()},
         {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {{QString(), QString()}, {QString()}},
    };
    for (const Case& c : cases) {
        FotoRows rows = Strip(c.in);
        NormalizaSeleccion(rows);
        EXPECT_EQ(Names(rows), c.out) << c.in.join(u',').toStdString();
    }
    // Dropping on the empty slot adds one; on an occupied slot replaces.
    FotoRows rows = Strip({QString()});
    FotoRow photo;
    photo.FileName = QStringLiteral("12_A.jpg");
    DropIntoStrip(rows, 0, photo);
    EXPECT_EQ(Names(rows), (QStringList{QStringLiteral("12_A.jpg"), QString()}));
    photo.FileName = QStringLiteral("12_B.jpg");
    DropIntoStrip(rows, 0, photo);
    EXPECT_EQ(Names(rows), (QStringList{QStringLiteral("12_B.jpg"), QString()}));
    // The strip holds 12_B.jpg and the free slot here, so one named row is enough for a true
    // result.
    EXPECT_TRUE(SeleccionConFotos(rows));
    VaciarSeleccion(rows);
    EXPECT_FALSE(SeleccionConFotos(rows));
}

TEST(PhotoLibraryRules, QbpRoundTripsAsWindows1252AndSkipsForeignNames)
{
    const QStringList names{QStringLiteral("12_Espalda ñ.jpg"), QStringLiteral("12_Frente.jpg")};
    const QByteArray bytes = EncodeQbp(names);
    // The bar ends every name, the last one included. In Windows-1252 ñ is the single byte F1,
    // where UTF-8 would write two.
    EXPECT_EQ(bytes, QByteArray("12_Espalda \xf1.jpg|12_Frente.jpg|"));
    EXPECT_EQ(DecodeQbp(bytes), names);
    // Of five entries one survives: three carry a path and one is blank.
    EXPECT_EQ(DecodeQbp("../Datos.QB11|12_A.jpg||C:\\x.jpg|sub/b.jpg|"), QStringList{QStringLiteral("12_A.jpg")});
    EXPECT_EQ(SelectionNamesList(QStringLiteral("b.QBP|A.QBP|")), QStringLiteral("A|b|"));
    EXPECT_FALSE(HaySelectionesGuardadas(SelectionNamesList(QString())));
}

TEST(PhotoLibraryRules, RecipeListingByFilter)
{
    // One match and a gap on each side: recipe 5 has a file, file 99 has no recipe and recipe 7
    // has no file.
    const QStringList files{QStringLiteral("FotoReceta5.JPG"), QStringLiteral("FotoReceta99.jpg")};
    const QList<std::pair<qint64, QString>> recipes{{5, QStringLiteral("Paella")}, {7, QStringLiteral("Gazpacho")}};
    const auto captions = [](const FotoRows& rows) {
        QStringList out;
        for (const FotoRow& r : rows)
            out << r.Nombre + u'=' + r.FileName;
        return out;
    };
    // Filter 1 joins both sides. The file without a recipe shows its own name in angle brackets,
    // recipe 7 gets the name its photo would have, and an existing file keeps its spelling (.JPG).
    // The rows come out in caption order, not in the order of the input.
    EXPECT_EQ(captions(RecipePhotoRows(files, recipes, 1)),
              (QStringList{QStringLiteral("<FotoReceta99.jpg>=FotoReceta99.jpg"), QStringLiteral("Gazpacho=FotoReceta7.jpg"),
                           QStringLiteral("Paella=FotoReceta5.JPG")}));
    EXPECT_EQ(captions(RecipePhotoRows(files, recipes, 2)),
              (QStringList{QStringLiteral("<FotoReceta99.jpg>=FotoReceta99.jpg"), QStringLiteral("Paella=FotoReceta5.JPG")}));
    // Every recipe of the bank, with its own photo file when it has one.
    EXPECT_EQ(captions(RecipePhotoRows(files, recipes, 3)),
              (QStringList{QStringLiteral("Gazpacho=FotoReceta7.jpg"), QStringLiteral("Paella=FotoReceta5.JPG")}));
    // The number before the first underscore becomes Ref. The rest without its extension is
    // Nombre, so the later underscore stays.
    const FotoRow p = PatientPhotoRow(QStringLiteral("1200000042_Frente_2.JPEG"));
    EXPECT_EQ(p.Ref, 1200000042);
    EXPECT_EQ(p.Nombre, QStringLiteral("Frente_2"));
}

TEST(PhotoLibraryRules, ClickSelectionPlainShiftCtrlAndRight)
{
    FotoRows rows = Strip({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
    // The rows and this state pass from click to click; moving or removing one call changes what
    // the later lines expect.
    ClickState st;
    ClickSelect(rows, st, 3, false, false);
    ClickSelect(rows, st, 1, true, false); // a range backwards
    EXPECT_EQ(SelectedRows(rows), (QList<int>{1, 2, 3}));
    ClickSelect(rows, st, 4, true, false); // and forwards from the same anchor
    EXPECT_EQ(SelectedRows(rows), (QList<int>{1, 2, 3, 4}));
    // Ctrl adds row 0 and leaves the other four selected.
    ClickSelect(rows, st, 0, false, true);
    EXPECT_EQ(SelectedRows(rows), (QList<int>{0, 1, 2, 3, 4}));
    ClickSelect(rows, st, 2, false, false);
    EXPECT_EQ(SelectedRows(rows), QList<int>{2});
    ClickSelect(rows, st, -1, false, false); // a click beside the photos clears
    EXPECT_TRUE(SelectedRows(rows).isEmpty());
    // Without this reset the Shift click below would still measure from row 2 and select 2 to 4.
    EXPECT_EQ(st.anchor, -1);
    ClickSelect(rows, st, 4, true, false); // Shift without anchor selects one
    EXPECT_EQ(SelectedRows(rows), QList<int>{4});
    RightClickSelect(rows, st, 1, false);
    EXPECT_EQ(SelectedRows(rows), QList<int>{1});
}

TEST(PhotoLibraryRules, BarEnablingAndPositions)
{
    BarState s = SelectionBarState(Strip({QString()}), QStringLiteral("|"));
    EXPECT_FALSE(s.vaciar || s.guardar || s.ver || s.comparar || s.cargar || s.borrar);
    s = SelectionBarState(Strip({QStringLiteral("a"), QString()}), QStringLiteral("Uno|"));
    EXPECT_TRUE(s.vaciar && s.guardar && s.ver && s.comparar && s.cargar && s.borrar);
    // Positions count from 1. With pair the highest one is rows - 1, so 9999 of 5 gives 4, yet a
    // single row still gives 1 and not 0.
    struct Case { int wanted, rows; bool pair; int p; } cases[] = {
        {0, 5, false, 1}, {9999, 5, false, 5}, {9999, 5, true, 4}, {6, 5, true, 4}, {1, 1, true, 1}, {-3, 3, false, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampPosition(c.wanted, c.rows, c.pair), c.p) << c.wanted << " " << c.rows;
}

TEST(PhotoLibraryRules, LayoutWrapsAndCaptionsAreCut)
{
    // Boxes repeat every 112 pixels across and 127 down. Two fit in a row, so five need rows at
    // 10, 137 and 264, and the content ends one step below the last, at 391.
    const StripLayout l = LayoutStrip(5, 300, 5, 5, 22, 0, 100, 115);
    ASSERT_EQ(l.boxes.size(), 5);
    EXPECT_EQ(l.boxes[0], QPoint(10, 10));
    EXPECT_EQ(l.boxes[1], QPoint(122, 10));
    EXPECT_EQ(l.boxes[2], QPoint(10, 137)); // 234 + 100 would cross 300 - 22
    EXPECT_EQ(l.contentBottom, 137 + 127 + 127);
    // Ten pixels a character in place of a real font. "Un nomb..." has ten characters with its
    // dots, exactly the 100 allowed, so a text as wide as the limit fits.
    const auto width = [](const QString& s) { return int(s.size()) * 10; };
    EXPECT_EQ(CutCaption(QStringLiteral("Frente"), 100, width), QStringLiteral("Frente"));
    EXPECT_EQ(CutCaption(QStringLiteral("Un nombre muy largo"), 100, width), QStringLiteral("Un nomb..."));
    EXPECT_EQ(FilterRows(Strip({QStringLiteral("x")}), QString()).size(), 1);
}

TEST(PhotoLibraryRules, FolderListAndClipboardMarker)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("LastDirs.Txt"));
    // Nothing has been saved yet, so the fallback folder is returned, with the closing slash
    // added.
    EXPECT_EQ(LoadLastDirs(file, QStringLiteral("/home/u/Pictures")), QStringList{QStringLiteral("/home/u/Pictures/")});
    SaveLastDirs(file, AddLastDir({QStringLiteral("/a/")}, QStringLiteral("/b")));
    EXPECT_EQ(LoadLastDirs(file, QStringLiteral("/p")), (QStringList{QStringLiteral("/b/"), QStringLiteral("/a/")}));
    EXPECT_EQ(AddLastDir({QStringLiteral("/a/")}, QStringLiteral("/a/")).size(), 1);

    EXPECT_EQ(ClipboardSource(ClipboardText(QStringLiteral("FotoReceta5.jpg"))), QStringLiteral("FotoReceta5.jpg"));
    EXPECT_TRUE(ClipboardSource(QStringLiteral("StrClipBoardPlatvista=../Datos.QB11")).isEmpty());
    EXPECT_TRUE(ClipboardSource(QStringLiteral("FotoReceta5.jpg")).isEmpty());

    // Twice as wide as high: the width comes down to 600 and the height follows to 300.
    QImage wide(2000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    QImage stored;
    stored.loadFromData(RecipePhotoJpeg(wide, {}));
    EXPECT_EQ(stored.size(), QSize(600, 300));
    // Already narrower than 600, so it must keep its size; scaling it up to that width would give
    // 600 by 1000.
    QImage narrow(300, 500, QImage::Format_RGB32);
    narrow.fill(Qt::green);
    stored.loadFromData(RecipePhotoJpeg(narrow, {}));
    EXPECT_EQ(stored.size(), QSize(300, 500));
}
