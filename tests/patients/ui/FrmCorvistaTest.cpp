// The photo library on the demo root, opened as the user opens it: the
// utilities menu for patient photos, the bank editor's link for recipe
// photos; thumbnails, selection, the strip, selection files, the closing
// question, the comparison window and the recipe tools.
#include "patients/ui/UnitFrmCorvista.h"

#include "core/ProcessHooks.h"
#include "diet/DemoData.h"
#include "shell/RecordKinds.h"
#include "foodbank/RecipePhotosLink.h"
#include "patients/ui/UnitFrameFotos.h"
#include "patients/ui/UnitFrmCorvistaCompara.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "support/Screenshot.h"
#include "uikit/ui/UnitDlgComboBox.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QComboBox>
#include <QTimer>
#include <QToolButton>

using namespace Photos;

namespace {

// Encodes a plain-colour picture as JPEG in memory. The closed size range and solid fill make the
// expected thumbnail and stored sizes easy to work out from w and h; JPEG is lossy, so the tests
// compare sizes and file bytes, not pixel colours.
QByteArray Jpeg(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Creates the parent folders first, so a path in a folder that does not exist yet can be written.
// ASSERT_TRUE returns from this helper alone: the test is marked as failed, but its caller goes
// on.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Gives "<missing>" when the file cannot be opened, so an absent file differs from one emptied to
// 0 bytes, and neither passes for the expected content or decodes as an image.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Sends one event straight to the widget. sendEvent is synchronous, so the handlers have finished
// when this returns. The global position is derived from the local one, so code that reads either
// sees the same point.
void Mouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Follows Qt's button convention: "button" is the one that changed, "buttons" is the state after
// the event. The press therefore carries b in both, the release carries b and then no held
// buttons.
void Click(QWidget* w, const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, mods);
    Mouse(w, QEvent::MouseButtonPress, at, b, b, mods);
    Mouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton, mods);
}

// Drags from a point of one frame to a point of another with the left button.
void Drag(QWidget* from, const QPoint& start, QWidget* to, const QPoint& end)
{
    // All the events go to the source widget, even those over the target, as in real use: Qt keeps
    // sending the mouse to the widget that was pressed until the button is released.
    Mouse(from, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    Mouse(from, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A first short move with the button held, 20 pixels on each axis, well past Qt's default drag
    // distance of 10, so the movement counts as a drag before the pointer reaches the target.
    Mouse(from, QEvent::MouseMove, start + QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
    // The target point goes through global coordinates into those of the source widget. It can lie
    // outside the source's rectangle, even at negative coordinates, and that is how the source
    // learns that the drop is elsewhere.
    const QPoint endInFrom = from->mapFromGlobal(to->mapToGlobal(end));
    Mouse(from, QEvent::MouseMove, endInFrom, Qt::NoButton, Qt::LeftButton);
    Mouse(from, QEvent::MouseButtonRelease, endInFrom, Qt::LeftButton, Qt::NoButton);
}

// True when loading has ended and no queued thumbnail is still null. An empty list counts as not
// loaded; otherwise a wait could end before the first thumbnail is even queued.
bool AllLoaded(TFrameFotos* f)
{
    if (f->Cargando() || f->ImaList.isEmpty())
        return false;
    for (const tImaCache& e : f->ImaList)
        if (e.Bitmap.isNull())
            return false;
    return true;
}

// Fixture with five patient photos in the data folder and a message hook that answers in place of
// the user. The tests drive the real widgets and then read the files, the settings and the
// database they leave.
class FrmCorvistaTest : public DemoRootWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the photo paths below are built on root.
        DemoRootWindowTest::SetUp();
        const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow, Qt::magenta};
        const char* names[] = {"Frente", "Perfil", "Espalda", "Antes", "Un nombre muy largo para la caja"};
        // The suffix 1 + i % 2 alternates, so Frente, Espalda and the long name get the prefix
        // 12000001, and Perfil and Antes get 12000002. Widths run from 300 to 460 at a height of
        // 200, all wider than tall.
        for (int i = 0; i < 5; ++i)
            Write(datos(QStringLiteral("1200000%1_%2.jpg").arg(1 + i % 2).arg(QString::fromLatin1(names[i]))),
                  Jpeg(300 + 40 * i, 200, colours[i]));
        // Records each message as "title: text" and returns the current answer at once, so no
        // dialog waits for a user. The lambda reads the member at the time of the call, so a test
        // can change the answer between two questions.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            notices << title + QStringLiteral(": ") + text;
            return answer;
        };
    }

    QString datos(const QString& name) const { return root.path() + QStringLiteral("/Datos/") + name; }

    // The kind-26 registrations of the data file, read with sqlite3.
    QString registrations()
    {
        // Reads the file from a separate process, so it sees what has really been written to the
        // database and not the program's own view of it. If sqlite3 cannot run, the text is empty
        // and the checks that look for a name in it fail.
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {root.path() + QStringLiteral("/Datos/Datos.QB11"),
                                            QStringLiteral("SELECT Campos FROM Main WHERE Id BETWEEN %1 AND %2;")
                                                .arg(RecordKinds::FirstIdOfKind(RecordKinds::FicherosEnLineas))
                                                .arg(RecordKinds::LastIdOfKind(RecordKinds::FicherosEnLineas))});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Choice given to the next question. In these tests 1 stands for "Sí" and 2 for "No"; set it
    // before the action that asks.
    int answer = 0;
};

TEST_F(FrmCorvistaTest, PatientPhotosShowSelectDragSaveAndAskBeforeClosing)
{
    // Set as the last step of the callback. An ASSERT inside the lambda leaves the lambda alone,
    // and a callback that is not run reports nothing by itself, so the check after the window
    // closes catches both.
    bool checked = false;
    const OpenedWindow opened = OpenModuleWindow(QStringLiteral("BtnMenuUtilidades"), {QStringLiteral("Corvista")}, [&](QWidget* w) {
        auto* lib = qobject_cast<TFrmCorvista*>(w);
        ASSERT_NE(lib, nullptr);
        // Thumbnails arrive after the window is shown, so both the row count and the bitmaps are
        // awaited before anything is clicked.
        ASSERT_TRUE(WaitFor([&] { return lib->ffTodos->Fotos.size() == 5 && AllLoaded(lib->ffTodos); }, 30000));
        // Captions sorted, the long one cut with its full name as the hint.
        TFrameFotos* grid = lib->ffTodos;
        EXPECT_EQ(grid->Fotos.first().Nombre, QStringLiteral("Antes"));
        bool hinted = false;
        for (const tZona& z : grid->fp->Focos.Zonas)
            hinted = hinted || z.Tx == u"Un nombre muy largo para la caja";
        EXPECT_TRUE(hinted);
        // No patient loaded: the view filter is disabled.
        EXPECT_FALSE(lib->BtnVerSolo->isEnabled());

        // Plain click, then Shift extends the range backwards.
        Click(grid->fp, grid->ZonaDe(3).center());
        // Sorted by caption, the rows are Antes 0, Espalda 1, Frente 2, Perfil 3 and the long name
        // 4. The anchor is row 3 and the Shift click is on row 1, so rows 1 to 3 are expected, in
        // ascending order.
        Click(grid->fp, grid->ZonaDe(1).center(), Qt::ShiftModifier);
        EXPECT_EQ(SelectedRows(grid->Fotos), (QList<int>{1, 2, 3}));

        // Two photos dragged onto the strip's empty slot; the third onto the first slot replaces it.
        EXPECT_FALSE(lib->BtnCompara1->isEnabled());
        Drag(grid->fp, grid->ZonaDe(0).center(), lib->ffSeleccion->fp, lib->ffSeleccion->ZonaDe(0).center());
        // The first drop filled slot 0 and left a new empty slot at 1, which is the target here.
        Drag(grid->fp, grid->ZonaDe(2).center(), lib->ffSeleccion->fp, lib->ffSeleccion->ZonaDe(1).center());
        EXPECT_FALSE(lib->ffDrag->isVisible());
        // Two photos and the empty slot that stays at the end: 3 rows. Code that counts photos in
        // the strip must allow for that last row.
        ASSERT_EQ(lib->ffSeleccion->Fotos.size(), 3);
        EXPECT_EQ(lib->ffSeleccion->Fotos[0].FileName, grid->Fotos[0].FileName);
        EXPECT_EQ(lib->ffSeleccion->Fotos[1].FileName, grid->Fotos[2].FileName);
        EXPECT_TRUE(lib->HaySeleccionCambios);
        // The empty slot shows its box but queues no thumbnail.
        EXPECT_EQ(lib->ffSeleccion->ImaList.size(), 2);
        EXPECT_TRUE(lib->BtnCompara1->isEnabled());
        EXPECT_TRUE(lib->BtnVaciarSeleccion->isEnabled());
        // Still disabled although the strip has photos: this button depends on saved selection
        // files, and none has been saved yet.
        EXPECT_FALSE(lib->BtnCargarSeleccion->isEnabled());
        WaitFor([&] { return AllLoaded(lib->ffSeleccion); }, 30000);
        SaveScreenshot(lib, QStringLiteral("FrmCorvista-seleccion"));

        // Double click: the preview; a click on it hides it.
        Mouse(grid->fp, QEvent::MouseButtonDblClick, grid->ZonaDe(4).center(), Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(lib->ffPreview->isVisible());
        WaitFor([&] { return AllLoaded(lib->ffPreview); }, 30000);
        SaveScreenshot(lib, QStringLiteral("FrmCorvista-preview"));
        Click(lib->ffPreview->fp, QPoint(50, 50));
        EXPECT_FALSE(lib->ffPreview->isVisible());

        // Saved as a selection file of Windows-1252 names, each followed by "|".
        ASSERT_TRUE(lib->GuardarSeleccion(QStringLiteral("Revisión"), lib->BtnGuardarSeleccion));
        const QByteArray qbp = Read(root.path() + QStringLiteral("/Recursos/Revisión.QBP"));
        // The trailing empty slot adds nothing to the file: two names and two separators are
        // expected for the strip's three rows.
        EXPECT_EQ(qbp, (lib->ffSeleccion->Fotos[0].FileName + u'|' + lib->ffSeleccion->Fotos[1].FileName + u'|').toLatin1());
        EXPECT_FALSE(lib->HaySeleccionCambios);
        EXPECT_TRUE(registrations().contains(QStringLiteral("Revisión.QBP")));
        // The button states are worked out again here, after the save, so the new file is taken
        // into account before the load button is checked.
        lib->ActualizaBotonesSeleccion();
        EXPECT_TRUE(lib->BtnCargarSeleccion->isEnabled());
        // Saving over it asks with the name in capitals; "No" keeps the file.
        answer = 2;
        // Cleared so that the count below covers this save alone.
        notices.clear();
        // The strip is emptied before saving under the same name. If the "No" were ignored, the
        // file would get different content, and the comparison with qbp below would show it.
        VaciarSeleccion(lib->ffSeleccion->Fotos);
        EXPECT_FALSE(lib->GuardarSeleccion(QStringLiteral("Revisión"), lib->BtnGuardarSeleccion));
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Sobrescribir Estilo: ")));
        EXPECT_TRUE(notices[0].contains(QStringLiteral("\"REVISIÓN\"")));
        EXPECT_EQ(Read(root.path() + QStringLiteral("/Recursos/Revisión.QBP")), qbp);
        // Loaded back; then changed, and closing asks: "Sí" keeps the window open.
        ASSERT_TRUE(lib->CargarSeleccion(QStringLiteral("Revisión")));
        // The two saved names come back as two photos, and the strip adds its empty slot again: 3
        // rows.
        EXPECT_EQ(lib->ffSeleccion->Fotos.size(), 3);
        // Slot 2 is the empty one after the two loaded photos, so this adds a third photo and
        // marks the selection as changed, which the closing question depends on.
        Drag(grid->fp, grid->ZonaDe(4).center(), lib->ffSeleccion->fp, lib->ffSeleccion->ZonaDe(2).center());
        EXPECT_TRUE(lib->HaySeleccionCambios);
        answer = 1;
        notices.clear();
        // The hook answers during close(), so the window's state can be checked as soon as the
        // call returns.
        lib->close();
        EXPECT_TRUE(lib->isVisible());
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Guardar Cambios: ")));
        // "No" discards the changes and lets the window close; the same question with 1 has just
        // kept it open.
        answer = 2;
        lib->close();
        EXPECT_FALSE(lib->isVisible());
        checked = true;
    });
    EXPECT_EQ(opened.name, QStringLiteral("FrmCorvista"));
    EXPECT_TRUE(checked);
    // The last selection file is kept with its extension, although GuardarSeleccion and
    // CargarSeleccion are given the bare name.
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("FrmCorvista"), QStringLiteral("UltimoFichero"), QString()),
              QStringLiteral("Revisión.QBP"));
}

TEST_F(FrmCorvistaTest, OnlyTheCurrentPatientsPhotosWithItsFilterAndSizes)
{
    // The patient and both settings are put in place before the window opens, because the checks
    // below expect the library to start with them.
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    context->appIni().WriteInteger(QStringLiteral("FrmCorvista"), QStringLiteral("VerSoloPaciente"), 2);
    context->appIni().WriteInteger(QStringLiteral("FrmCorvista"), QStringLiteral("Size"), 200);
    bool checked = false;
    OpenModuleWindow(QStringLiteral("BtnMenuUtilidades"), {QStringLiteral("Corvista")}, [&](QWidget* w) {
        auto* lib = qobject_cast<TFrmCorvista*>(w);
        ASSERT_TRUE(WaitFor([&] { return AllLoaded(lib->ffTodos); }, 30000));
        EXPECT_TRUE(lib->BtnVerSolo->isEnabled());
        EXPECT_TRUE(lib->BtnSize[1]->isChecked());
        QStringList refs;
        for (const FotoRow& r : lib->ffTodos->Fotos)
            refs << QString::number(r.Ref);
        // Three of the five files carry this patient's number, those SetUp wrote with i = 0, 2 and
        // 4, so three equal references are expected.
        EXPECT_EQ(refs, (QStringList{DemoData::PatientId, DemoData::PatientId, DemoData::PatientId}));
        // Each source is wider than tall and more than 200 wide, so fitting it into a 200 by 200
        // box gives exactly 200 in width. For Espalda, 380 by 200, the factor is 200/380.
        EXPECT_EQ(lib->ffTodos->ImaList.first().Bitmap.width(), 200);
        // Back to every patient's, at x1: new thumbnails at 100.
        lib->ElegirVerSolo(1);
        lib->BtnSize[0]->click();
        ASSERT_TRUE(WaitFor([&] { return lib->ffTodos->Fotos.size() == 5 && AllLoaded(lib->ffTodos); }, 30000));
        int at100 = 0;
        // The condition groups as (name matches && width is 100) ? 1 : 0. Checking both the cache
        // name and the bitmap shows that no 200-pixel thumbnail has been carried over under the
        // new size.
        for (const tImaCache& e : lib->ffTodos->ImaList)
            at100 += e.Nombre.contains(QStringLiteral(" [100x100].")) && e.Bitmap.width() == 100 ? 1 : 0;
        EXPECT_EQ(at100, 5);
        // The caption filter ignores letter case.
        lib->TxtFiltro->setText(QStringLiteral("perFIL"));
        // The filter narrows the visible rows: of the five captions, Perfil alone contains the
        // text.
        EXPECT_EQ(lib->ffTodos->FilasVisibles().size(), 1);
        checked = true;
    });
    EXPECT_TRUE(checked);
    // Started at 200 and changed by the x1 button, so reading 100 here shows that the user's
    // choice was stored.
    EXPECT_EQ(context->appIni().ReadInteger(QStringLiteral("FrmCorvista"), QStringLiteral("Size"), 0), 100);
}

TEST_F(FrmCorvistaTest, ComparisonStepsClampsAndPassesOverMissingPhotos)
{
    // Declared before the window, which holds a pointer to it: locals are destroyed in reverse
    // order, so the rows outlive the window.
    FotoRows rows;
    for (const QString& n : {QStringLiteral("12000001_Frente.jpg"), QStringLiteral("12000002_Perfil.jpg"),
                             QStringLiteral("12000001_Falta.jpg")})
        rows.append(PatientPhotoRow(n));
    TFrmCorvistaCompara compara(context->moduleHooks().dataFolderFiles);
    // A pointer and not a copy. The later changes to rows reach the window without setting this
    // again, but it needs a key press or SetPosicion to show them.
    compara.Filas = &rows;
    compara.DosFotos = true;
    compara.resize(1200, 700);
    compara.show();
    ASSERT_TRUE(WaitFor([&] { return !compara.Ima2->image().isNull(); }));
    EXPECT_EQ(compara.Lbl1->text(), QStringLiteral("1/3 - Frente"));
    EXPECT_EQ(compara.Lbl2->text(), QStringLiteral("2/3 - Perfil"));
    SaveScreenshot(&compara, QStringLiteral("FrmCorvistaCompara-pair"));
    // End then Right stays on the last pair; the missing photo leaves an empty panel without caption.
    PressKey(&compara, Qt::Key_End);
    PressKey(&compara, Qt::Key_Right);
    // The position counts from 1 and, in pair mode, names the left photo. With 3 rows the last
    // pair is 2 and 3, so the position stops at 2 and Right has nowhere to go.
    EXPECT_EQ(compara.p, 2);
    EXPECT_EQ(compara.Lbl1->text(), QStringLiteral("2/3 - Perfil"));
    EXPECT_TRUE(compara.Ima2->image().isNull());
    EXPECT_TRUE(compara.Lbl2->text().isEmpty());
    PressKey(&compara, Qt::Key_Home);
    EXPECT_EQ(compara.p, 1);
    // An angle delta of -120 is one notch of an ordinary wheel towards the user, which moves one
    // photo forward: from 1 to 2.
    QWheelEvent down(QPointF(5, 5), compara.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&compara, &down);
    EXPECT_EQ(compara.p, 2);
    // One photo in pair mode: it shows on the left, the right panel stays empty.
    rows = FotoRows{PatientPhotoRow(QStringLiteral("12000002_Perfil.jpg"))};
    // Position 5 is out of range and there is a single row. The last pair would start at 0, so the
    // lower bound of 1 has to win.
    compara.SetPosicion(5);
    EXPECT_EQ(compara.p, 1);
    EXPECT_FALSE(compara.Ima1->image().isNull());
    EXPECT_TRUE(compara.Ima2->image().isNull());
    // Single-photo mode steps onto the missing photo and past nothing: End is the last row.
    compara.DosFotos = false;
    // With two rows in single-photo mode, End goes to 2, the last row itself. In pair mode the
    // same two rows would stop at 1.
    rows.append(PatientPhotoRow(QStringLiteral("12000001_Falta.jpg")));
    PressKey(&compara, Qt::Key_End);
    EXPECT_EQ(compara.p, 2);
    EXPECT_TRUE(compara.Ima1->image().isNull());
    PressKey(&compara, Qt::Key_Escape);
    EXPECT_FALSE(compara.isVisible());
}

TEST_F(FrmCorvistaTest, RecipePhotosFiltersPasteRemoveAndDropFromTheFolderBrowser)
{
    Write(datos(QStringLiteral("FotoReceta5.jpg")), Jpeg(200, 150, Qt::red));
    // Recipe 99 has a photo file but is not among the recipes passed in below, so the list has a
    // row that comes from a file alone.
    Write(datos(QStringLiteral("FotoReceta99.jpg")), Jpeg(200, 150, Qt::blue));
    const QString pictures = root.path() + QStringLiteral("/Imagenes/");
    // Twice as wide as tall and larger than the 600-pixel limit, so the drop at the end has to
    // scale it down and keep its proportions.
    Write(pictures + QStringLiteral("plato.jpg"), Jpeg(1000, 500, Qt::darkCyan));
    auto& link = context->moduleTable<RecipePhotosLink>();
    ASSERT_TRUE(bool(link.open));
    context->appIni().WriteBool(QStringLiteral("FrmCorvista"), QStringLiteral("BtnImageExplorer"), true);
    const RecipePhotosLink::Recipes recipes{{5, QStringLiteral("Paella")}, {7, QStringLiteral("Gazpacho")},
                                            {8, QStringLiteral("Tortilla")}};
    bool checked = false;
    // Set up before link.open, which does not return until the modal window closes. The callback
    // runs while that window is open and has to close it at the end.
    WhenShown([&] {
        auto* lib = qobject_cast<TFrmCorvista*>(QApplication::activeModalWidget());
        ASSERT_NE(lib, nullptr);
        // Four rows: the three recipes of the bank, where Paella and FotoReceta5.jpg share one
        // row, and the file of recipe 99.
        ASSERT_TRUE(WaitFor([&] { return lib->ffTodos->Fotos.size() == 4 && !lib->ffTodos->Cargando(); }, 30000));
        EXPECT_EQ(lib->windowTitle(), QStringLiteral("Platvista - Banco: Estandar2022.VM11B"));
        EXPECT_TRUE(lib->PnlDir->isVisible());
        EXPECT_FALSE(lib->BarSel->isVisible());
        // No LastDirs.Txt: the Pictures folder; then the user's folder.
        EXPECT_FALSE(QFile::exists(lib->LastDirsFile()));
        lib->ElegirCarpeta(pictures);
        ASSERT_TRUE(WaitFor([&] { return lib->ffDir->Fotos.size() == 1 && AllLoaded(lib->ffDir); }, 30000));
        EXPECT_TRUE(QFile::exists(lib->LastDirsFile()));

        // Filters: "Ficheros" only the photo files, "Recetas del Banco" every
        // recipe of the bank, with or without a photo.
        lib->ElegirVerSolo(2);
        // The two files on disk, recipes 5 and 99. Gazpacho and Tortilla have no photo yet and
        // drop out.
        EXPECT_EQ(lib->ffTodos->Fotos.size(), 2);
        lib->ElegirVerSolo(3);
        ASSERT_EQ(lib->ffTodos->Fotos.size(), 3);
        QStringList listed;
        for (const FotoRow& f : lib->ffTodos->Fotos)
            listed << f.Nombre;
        EXPECT_EQ(listed, (QStringList{QStringLiteral("Gazpacho"), QStringLiteral("Paella"), QStringLiteral("Tortilla")}));
        lib->ElegirVerSolo(1);
        ASSERT_EQ(lib->ffTodos->Fotos.size(), 4);
        // Finds the row by caption each time it is needed, because an index would depend on the
        // sort order and the filter in force. Gives -1 when the caption is not listed.
        const auto row = [&](const QString& caption) {
            for (int i = 0; i < lib->ffTodos->Fotos.size(); ++i)
                if (lib->ffTodos->Fotos[i].Nombre == caption)
                    return i;
            return -1;
        };
        WaitFor([&] { return !lib->ffTodos->Cargando(); }, 30000);

        // Paste a wide picture onto two recipes; copying is not offered with two selected.
        TFrameFotos* grid = lib->ffTodos;
        lib->ffTodos->fp->ImaBitmapResize();
        Click(grid->fp, grid->ZonaDe(row(QStringLiteral("Gazpacho"))).center());
        Click(grid->fp, grid->ZonaDe(row(QStringLiteral("Tortilla"))).center(), Qt::ControlModifier);
        QImage wide(2000, 1000, QImage::Format_RGB32);
        wide.fill(Qt::darkMagenta);
        QApplication::clipboard()->setImage(wide);
        // Called after the selection and the clipboard are set, since the menu entries are enabled
        // according to both. The test reads and triggers them directly, without showing the menu.
        lib->PumTodosPopup();
        EXPECT_FALSE(lib->MnuCopiar->isEnabled());
        ASSERT_TRUE(lib->MnuPegar->isEnabled());
        lib->MnuPegar->trigger();
        for (const char* n : {"FotoReceta7.jpg", "FotoReceta8.jpg"}) {
            QImage stored;
            ASSERT_TRUE(stored.loadFromData(Read(datos(QString::fromLatin1(n)))));
            // The 2000 by 1000 picture is scaled by 0.3 to fit 600, which gives 600 by 300, in
            // both recipes' files.
            EXPECT_EQ(stored.size(), QSize(600, 300)) << n;
        }
        // Copy one photo and paste it over another by the marker.
        Click(grid->fp, grid->ZonaDe(row(QStringLiteral("Paella"))).center());
        lib->PumTodosPopup();
        ASSERT_TRUE(lib->MnuCopiar->isEnabled());
        lib->MnuCopiar->trigger();
        // The clipboard gets the name of the photo file behind a marker and not the picture.
        // Pasting recognises the marker and takes the file itself.
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("StrClipBoardPlatvista=FotoReceta5.jpg"));
        Click(grid->fp, grid->ZonaDe(row(QStringLiteral("Gazpacho"))).center());
        lib->PumTodosPopup();
        lib->MnuPegar->trigger();
        // Compared as bytes and not as images, so a copy that had been decoded and saved again
        // would normally show up as different.
        EXPECT_EQ(Read(datos(QStringLiteral("FotoReceta7.jpg"))), Read(datos(QStringLiteral("FotoReceta5.jpg"))));

        // Removal leaves 0 bytes and deletes only that photo's thumbnails.
        ASSERT_TRUE(WaitFor([&] { return !grid->Cargando() && QFile::exists(grid->Cache().folder + QStringLiteral("FotoReceta5 [100x100].jpg")); }, 30000));
        // A decoy whose name begins with the same text as recipe 5's thumbnails. Deleting by the
        // bare prefix "FotoReceta5" would take this one too, so it has to survive the removal.
        Write(grid->Cache().folder + QStringLiteral("FotoReceta55 [100x100].jpg"), "x");
        Click(grid->fp, grid->ZonaDe(row(QStringLiteral("Paella"))).center());
        lib->PumTodosPopup();
        lib->MnuQuitarImagen->trigger();
        EXPECT_EQ(QFileInfo(datos(QStringLiteral("FotoReceta5.jpg"))).size(), 0);
        EXPECT_FALSE(QFile::exists(grid->Cache().folder + QStringLiteral("FotoReceta5 [100x100].jpg")));
        EXPECT_TRUE(QFile::exists(grid->Cache().folder + QStringLiteral("FotoReceta55 [100x100].jpg")));

        // The folder's picture dropped onto "Paella" gives it a photo again, fitted to 600.
        WaitFor([&] { return !grid->Cargando(); }, 30000);
        grid->fp->ImaBitmapResize();
        // Paella is still listed after losing its photo, because the bank supplies the row; that
        // is what makes it a possible target for the drop.
        Drag(lib->ffDir->fp, lib->ffDir->ZonaDe(0).center(), grid->fp, grid->ZonaDe(row(QStringLiteral("Paella"))).center());
        QImage dropped;
        ASSERT_TRUE(dropped.loadFromData(Read(datos(QStringLiteral("FotoReceta5.jpg")))));
        // From 1000 by 500 the factor is 0.6, which gives 600 by 300.
        EXPECT_EQ(dropped.size(), QSize(600, 300));
        WaitFor([&] { return AllLoaded(grid); }, 30000);
        SaveScreenshot(lib, QStringLiteral("FrmCorvista-recetas"));

        // Read after all the changes: recipe 5 was emptied and filled by the drop, 7 and 8 were
        // pasted, and each of these files has to be registered.
        const QString regs = registrations();
        for (const char* n : {"FotoReceta5.jpg", "FotoReceta7.jpg", "FotoReceta8.jpg"})
            EXPECT_TRUE(regs.contains(QString::fromLatin1(n))) << n << " not registered: " << regs.toStdString();
        checked = true;
        lib->close();
    });
    link.open(window.get(), QStringLiteral("Estandar2022.VM11B"), recipes);
    EXPECT_TRUE(checked);
}

} // namespace

namespace {

// Runs the action once the widget the finder gives is visible.
void WhenVisible(const std::function<QWidget*()>& find, const std::function<void()>& action)
{
    // Has no parent and outlives this function, so it deletes itself once the widget appears. The
    // lambda holds copies of find and action, because the references passed in may be to
    // temporaries that are gone by the first tick.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, find, action] {
        // May be null, since the window is often created later by the click that follows this
        // call. The timer then tries again 10 ms later.
        QWidget* w = find();
        if (!w || !w->isVisible())
            return;
        // Stopped before the action runs: the action may open a window with its own event loop,
        // where a running timer would fire again and repeat it.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

TEST_F(FrmCorvistaTest, SelectionBarSavesANewCleanedNameComparesAndDeletes)
{
    bool checked = false;
    OpenModuleWindow(QStringLiteral("BtnMenuUtilidades"), {QStringLiteral("Corvista")}, [&](QWidget* w) {
        auto* lib = qobject_cast<TFrmCorvista*>(w);
        ASSERT_TRUE(WaitFor([&] { return lib->ffTodos->Fotos.size() == 5 && AllLoaded(lib->ffTodos); }, 30000));
        TFrameFotos* grid = lib->ffTodos;
        Drag(grid->fp, grid->ZonaDe(1).center(), lib->ffSeleccion->fp, lib->ffSeleccion->ZonaDe(0).center());
        Drag(grid->fp, grid->ZonaDe(2).center(), lib->ffSeleccion->fp, lib->ffSeleccion->ZonaDe(1).center());
        ASSERT_EQ(lib->ffSeleccion->Fotos.size(), 3);

        // "Guardar...", "Nuevo...", a name with characters a file name cannot hold.
        QTimer::singleShot(0, [] { PickMenuEntry(QStringLiteral("Nuevo...")); });
        WhenVisible([] { return DlgComboBox(); }, [] {
            // The colon and the question mark are removed and the outer spaces trimmed, so the
            // file expected below is "Antes y después.QBP".
            DlgComboBox()->Cbx->setEditText(QStringLiteral(" Antes: y después? "));
            DlgComboBox()->BtnOK->Click();
        });
        lib->BtnGuardarSeleccion->click();
        EXPECT_EQ(Read(root.path() + QStringLiteral("/Recursos/Antes y después.QBP")),
                  (lib->ffSeleccion->Fotos[0].FileName + u'|' + lib->ffSeleccion->Fotos[1].FileName + u'|').toLatin1());
        EXPECT_TRUE(lib->BtnBorrarSeleccion->isEnabled());

        // "Comparar...": the pair, without the strip's empty slot, which comes back afterwards.
        int shownRows = 0;
        bool pairShown = false;
        // The finder reads lib->Compara at each tick, so it gives whatever window the pointer
        // holds by then, and not the value it had before the click.
        WhenVisible([lib] { return static_cast<QWidget*>(lib->Compara); }, [&] {
            ASSERT_TRUE(WaitFor([&] { return !lib->Compara->Ima2->image().isNull(); }));
            // Read while the comparison is open: 2 rows, against the 3 the strip has before and
            // after it, so the empty slot is not offered as a photo.
            shownRows = int(lib->Compara->Filas->size());
            pairShown = lib->Compara->Panel2->isVisible();
            PressKey(lib->Compara, Qt::Key_Escape);
        });
        // Returns once Escape has closed the comparison, which is why the values taken by the
        // callback can be checked right after it.
        lib->BtnCompara2->click();
        EXPECT_EQ(shownRows, 2);
        EXPECT_TRUE(pairShown);
        EXPECT_EQ(lib->ffSeleccion->Fotos.size(), 3);

        // "Borrar...": the name, then "Sí": the file is emptied and registered.
        answer = 1;
        QTimer::singleShot(0, [] { PickMenuEntry(QStringLiteral("Antes y después")); });
        lib->BtnBorrarSeleccion->click();
        EXPECT_EQ(QFileInfo(root.path() + QStringLiteral("/Recursos/Antes y después.QBP")).size(), 0);
        EXPECT_TRUE(notices.last().contains(QStringLiteral("\"ANTES Y DESPUÉS\"")));
        // The emptied file is still on disk, but a selection of 0 bytes does not count as one that
        // can be deleted, so the button goes back to disabled.
        EXPECT_FALSE(lib->BtnBorrarSeleccion->isEnabled());
        // The file was registered when saved and again when emptied, yet a single entry is
        // expected: the second registration must not add a duplicate.
        EXPECT_EQ(registrations().count(QStringLiteral("Antes y después.QBP")), 1);
        // Back to "No", so that a question about unsaved changes would not keep the window open
        // when it is closed after the callback.
        answer = 2;
        checked = true;
    });
    EXPECT_TRUE(checked);
}

} // namespace
