/*
 * Runs the photo dialog in one of two modes, set through ModoPlatvistas before it is shown:
 * patient photos with a selection strip below the grid, or recipe photos with a folder browser
 * beside it. CargaTodas fills the main grid from the Datos folder, and presses, moves and releases
 * in a grid become clicks or a drag, which ends in the strip or on a recipe row. Saved strips are
 * .QBP files in Recursos, reached through the same data folder hook as the photos. The main grid,
 * the strip and the folder list share the flag PararProcesos: it is raised to stop loading and has
 * to be lowered before loading again. The registration at the end keeps one dialog per mode and
 * reuses it, so a dialog's state lasts from one opening to the next.
 */
#include "patients/ui/UnitFrmCorvista.h"

#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "core/TextRoutines.h"
#include "core/UnitModDic.h"
#include "core/ui/MessageDlgChoice.h"
#include "foodbank/RecipePhotosLink.h"
#include "patients/PhotoThumbnails.h"
#include "patients/ui/UnitFrameFotos.h"
#include "patients/ui/UnitFrmCorvistaCompara.h"
#include "platform/ini/IniFile.h"
#include "shell/AccessRights.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitDlgComboBox.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyleHints>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Photos;

namespace {

// Backgrounds of the dragged thumbnail, written as 0xRRGGBB; pintaArrastre picks one by whether a
// drop would land on a row.
constexpr quint32 kDragOverSlot = 0xB9DDBE;  // light green
constexpr quint32 kDragElsewhere = 0xDFDFFF; // light pink

// Takes the three bytes apart from the top: 0xB9DDBE gives red 0xB9 = 185, green 0xDD = 221 and
// blue 0xBE = 190.
QColor Rgb(quint32 rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The parent owns the button. It takes no focus, so a click leaves the keyboard where it was.
QPushButton* barButton(QWidget* parent, QHBoxLayout* row, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    return b;
}

} // namespace

// Builds the widgets of both modes, because the opener sets ModoPlatvistas after construction;
// showEvent then shows the parts that belong to the mode.
TFrmCorvista::TFrmCorvista(ShellContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("FrmCorvista"));
    setWindowTitle(QStringLiteral("Corvista"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    // Creation.
    setMinimumSize(873, 600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTopBar();
    column->addWidget(PnlTop);
    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setTextVisible(false);
    Barra->setFixedHeight(6);
    Barra->hide();
    column->addWidget(Barra);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    buildFolderBrowser();
    DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
    ffTodos = new TFrameFotos(m_context.dataRoot(), files, Splitter);
    ffTodos->setObjectName(QStringLiteral("ffTodos"));
    // The frame receives the address of the flag, so a single assignment in this dialog reaches
    // every frame that was given it.
    ffTodos->PararProcesos = &PararProcesos;
    ffTodos->SetMargenes(5, 5, 22);
    // Presses and double clicks arrive through the same callback, so the event type has to tell
    // them apart.
    ffTodos->fp->OnMouseDown = [this](TFramePaint32&, QMouseEvent* e) {
        GridMouseDown(e->position().toPoint(), e->button(), e->modifiers(),
                      e->type() == QEvent::MouseButtonDblClick);
    };
    // Moves and releases come through eventFilter; presses already come through the callback
    // above.
    ffTodos->fp->installEventFilter(this);
    Splitter->addWidget(PnlDir);
    Splitter->addWidget(ffTodos);
    // Index 1 is the photo grid, so it takes the extra width when the window grows and the folder
    // panel keeps its own.
    Splitter->setStretchFactor(1, 1);
    column->addWidget(Splitter, 1);

    buildSelectionBar();
    column->addWidget(BarSel);
    ffSeleccion = new TFrameFotos(m_context.dataRoot(), files, this);
    ffSeleccion->setObjectName(QStringLiteral("ffSeleccion"));
    ffSeleccion->PararProcesos = &PararProcesos;
    column->addWidget(ffSeleccion);

    ffDrag = new TFrameFotos(m_context.dataRoot(), files, this);
    ffDrag->setObjectName(QStringLiteral("ffDrag"));
    ffDrag->setFixedSize(125, 141);
    ffDrag->SetMargenes(6, 6, 0);
    // The thumbnail lies under the pointer during a drag, so it lets mouse events through to what
    // is below it.
    ffDrag->setAttribute(Qt::WA_TransparentForMouseEvents);
    ffDrag->hide();
    ffPreview = new TFrameFotos(m_context.dataRoot(), files, this);
    ffPreview->setObjectName(QStringLiteral("ffPreview"));
    ffPreview->setFixedSize(425, 441);
    ffPreview->AnchoImagen = ffPreview->AltoImagen = 400;
    ffPreview->SetMargenes(6, 6, 0);
    ffPreview->SetFondo(QColor(0x80, 0x80, 0x80));
    ffPreview->ColorTexto = Qt::white;
    // A click anywhere in the preview closes it again.
    ffPreview->fp->OnMouseDown = [this](TFramePaint32&, QMouseEvent*) { OcultaPreview(); };
    ffPreview->hide();

    // Holds the keyboard focus so that eventFilter sees Ctrl+C and Ctrl+V. It is moved out of the
    // window rather than hidden, because a hidden widget cannot hold the focus.
    TxtKey = new QLineEdit(this);
    TxtKey->setObjectName(QStringLiteral("TxtKey"));
    TxtKey->move(-1000, 0);
    TxtKey->installEventFilter(this);

    PumTodos = new QMenu(this);
    PumTodos->setObjectName(QStringLiteral("PumTodos"));
    MnuCopiar = PumTodos->addAction(Tra(QStringLiteral("Copiar")), this, &TFrmCorvista::MnuCopiarClick);
    MnuCopiar->setObjectName(QStringLiteral("MnuCopiar"));
    MnuPegar = PumTodos->addAction(Tra(QStringLiteral("Pegar")), this, &TFrmCorvista::MnuPegarClick);
    MnuPegar->setObjectName(QStringLiteral("MnuPegar"));
    MnuDesdeArchivo = PumTodos->addAction(Tra(QStringLiteral("desde Archivo...")), this, &TFrmCorvista::MnuDesdeArchivoClick);
    MnuDesdeArchivo->setObjectName(QStringLiteral("MnuDesdeArchivo"));
    PumTodos->addSeparator();
    MnuQuitarImagen = PumTodos->addAction(Tra(QStringLiteral("Quitar imagen")), this, &TFrmCorvista::MnuQuitarImagenClick);
    MnuQuitarImagen->setObjectName(QStringLiteral("MnuQuitarImagen"));

    // The ini keeps the thumbnail size in pixels. 300 presses button 3 and gives 300-pixel
    // pictures; a value that is not one of the four sizes, such as 250, falls back to button 1 and
    // 100 pixels.
    const int size = m_context.appIni().ReadInteger(Seccion(), QStringLiteral("Size"), 100);
    const int pressed = size == 200 ? 2 : size == 300 ? 3 : size == 400 ? 4 : 1;
    for (int i = 0; i < 4; ++i)
        BtnSize[i]->setChecked(i + 1 == pressed);
    ffTodos->AnchoImagen = ffTodos->AltoImagen = pressed * 100;
    TxtFiltro->clear();
    LastDirs = LoadLastDirs(LastDirsFile(), SpecialFolderPath(SpecialFolder::Pictures));
    CbxLastDirs->addItems(LastDirs);
    const QString chosen = m_context.appIni().ReadString(Seccion(), QStringLiteral("CbxLastDirs"), QString());
    // A stored folder that has dropped out of the list gives -1, and the first entry is taken
    // instead.
    const int at = LastDirs.indexOf(chosen);
    CbxLastDirs->setCurrentIndex(at >= 0 ? at : 0);
    // Connected after the list is filled and the stored folder chosen, so that neither step runs
    // the handler during construction.
    connect(CbxLastDirs, &QComboBox::currentIndexChanged, this, [this] { CbxLastDirsChange(); });
}

TFrmCorvista::~TFrmCorvista()
{
    // The base class deletes the child frames after this body, so the flag is raised first to stop
    // a load that is still running.
    PararProcesos = true;
}

// Short captions use their Spanish text as the key; the long messages use a number as the key and
// pass their full text as the default.
QString TFrmCorvista::Tra(const QString& key, const QString& def) const
{
    return m_context.dictionary().Tra(key, def);
}

void TFrmCorvista::buildTopBar()
{
    PnlTop = new QWidget(this);
    PnlTop->setObjectName(QStringLiteral("PnlTop"));
    auto* row = new QHBoxLayout(PnlTop);
    row->setContentsMargins(6, 4, 6, 4);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(PnlTop);
        const QString hint = QStringLiteral("x%1").arg(i + 1);
        b->setObjectName(QStringLiteral("BtnSize%1").arg(i + 1));
        b->setText(hint);
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        // A checkable button toggles itself on a click, even when it was already pressed.
        // BtnSizeClick sets all four again, so that exactly one stays down.
        connect(b, &QToolButton::clicked, this, [this, i] { BtnSizeClick(i + 1); });
        row->addWidget(b);
        BtnSize[i] = b;
    }
    row->addSpacing(12);
    TxtFiltro = new QLineEdit(PnlTop);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    TxtFiltro->setPlaceholderText(Tra(QStringLiteral("Filtro")));
    TxtFiltro->setMaximumWidth(220);
    // textChanged also fires when the text is set from code, not just when the user types.
    connect(TxtFiltro, &QLineEdit::textChanged, this, [this] { TxtFiltroChange(); });
    row->addWidget(TxtFiltro);
    BtnVerSolo = new QToolButton(PnlTop);
    BtnVerSolo->setObjectName(QStringLiteral("BtnVerSolo"));
    BtnVerSolo->setText(Tra(QStringLiteral("Ver Solo")));
    BtnVerSolo->setToolTip(Tra(QStringLiteral("Ver Solo")));
    BtnVerSolo->setFocusPolicy(Qt::NoFocus);
    connect(BtnVerSolo, &QToolButton::clicked, this, [this] { BtnVerSoloClick(); });
    row->addWidget(BtnVerSolo);
    BtnImageExplorer = new QToolButton(PnlTop);
    BtnImageExplorer->setObjectName(QStringLiteral("BtnImageExplorer"));
    BtnImageExplorer->setText(QStringLiteral("Image Explorer"));
    BtnImageExplorer->setToolTip(QStringLiteral("Image Explorer"));
    BtnImageExplorer->setCheckable(true);
    BtnImageExplorer->setFocusPolicy(Qt::NoFocus);
    // Stays hidden until showEvent knows the mode; the folder browser belongs to the recipe
    // photos.
    BtnImageExplorer->hide();
    connect(BtnImageExplorer, &QToolButton::clicked, this, [this] { BtnImageExplorerClick(); });
    row->addWidget(BtnImageExplorer);
    row->addStretch(1);
}

void TFrmCorvista::buildSelectionBar()
{
    BarSel = new QWidget(this);
    BarSel->setObjectName(QStringLiteral("BarSel"));
    auto* row = new QHBoxLayout(BarSel);
    row->setContentsMargins(6, 2, 6, 2);
    auto* label = new QLabel(Tra(QStringLiteral("Selección")), BarSel);
    label->setObjectName(QStringLiteral("LblSeleccion"));
    row->addWidget(label);
    BtnVaciarSeleccion = barButton(BarSel, row, QStringLiteral("BtnVaciarSeleccion"), Tra(QStringLiteral("Vaciar")));
    BtnCompara1 = barButton(BarSel, row, QStringLiteral("BtnCompara1"), Tra(QStringLiteral("Ver")) + QStringLiteral("..."));
    BtnCompara2 = barButton(BarSel, row, QStringLiteral("BtnCompara2"), Tra(QStringLiteral("Comparar")) + QStringLiteral("..."));
    row->addSpacing(12);
    BtnGuardarSeleccion = barButton(BarSel, row, QStringLiteral("BtnGuardarSeleccion"), Tra(QStringLiteral("Guardar")) + QStringLiteral("..."));
    BtnCargarSeleccion = barButton(BarSel, row, QStringLiteral("BtnCargarSeleccion"), Tra(QStringLiteral("Cargar")) + QStringLiteral("..."));
    BtnBorrarSeleccion = barButton(BarSel, row, QStringLiteral("BtnBorrarSeleccion"), Tra(QStringLiteral("Borrar")) + QStringLiteral("..."));
    row->addStretch(1);
    // "Imprimir..." and "2" have no action: they are not shown.
    const std::pair<QPushButton*, int> buttons[] = {{BtnVaciarSeleccion, 1}, {BtnCompara1, 2}, {BtnCompara2, 3},
                                                    {BtnGuardarSeleccion, 4}, {BtnCargarSeleccion, 5}, {BtnBorrarSeleccion, 6}};
    // The number paired with each button is the case that BtnSeleccionClick runs, so the two must
    // be changed together. The copy `which = which` is there because a structured binding cannot
    // be captured directly before C++20.
    for (const auto& [button, which] : buttons)
        connect(button, &QPushButton::clicked, this, [this, which = which] { BtnSeleccionClick(which); });
}

// Needs the splitter to exist, as the panel is created as its child. It runs before ffTodos is
// created, which is why eventFilter checks that pointer.
void TFrmCorvista::buildFolderBrowser()
{
    PnlDir = new QWidget(Splitter);
    PnlDir->setObjectName(QStringLiteral("PnlDir"));
    auto* col = new QVBoxLayout(PnlDir);
    col->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    CbxLastDirs = new QComboBox(PnlDir);
    CbxLastDirs->setObjectName(QStringLiteral("CbxLastDirs"));
    row->addWidget(CbxLastDirs, 1);
    BtnChangeDir = new QPushButton(QStringLiteral("..."), PnlDir);
    BtnChangeDir->setObjectName(QStringLiteral("BtnChangeDir"));
    BtnChangeDir->setFixedWidth(30);
    connect(BtnChangeDir, &QPushButton::clicked, this, [this] { BtnChangeDirClick(); });
    row->addWidget(BtnChangeDir);
    col->addLayout(row);
    ffDir = new TFrameFotos(m_context.dataRoot(), m_context.moduleHooks().dataFolderFiles, PnlDir);
    ffDir->setObjectName(QStringLiteral("ffDir"));
    ffDir->PararProcesos = &PararProcesos;
    ffDir->fp->OnMouseDown = [this](TFramePaint32&, QMouseEvent* e) {
        // Hands on a position local to the folder list; moves and releases of the same list are
        // passed on in global coordinates.
        DirMouseDown(e->position().toPoint(), e->button(), e->type() == QEvent::MouseButtonDblClick);
    };
    ffDir->fp->installEventFilter(this);
    col->addWidget(ffDir, 1);
    // Hidden explicitly, so that showing the dialog does not show the panel with it; MuestraPnlDir
    // decides.
    PnlDir->hide();
}

QString TFrmCorvista::LastDirsFile() const
{
    return QDir(m_context.dataRoot()).filePath(QStringLiteral("LastDirs.Txt"));
}

// ---------------------------------------------------------------- showing

void TFrmCorvista::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ini::IniFile& ini = m_context.appIni();
    if (ModoPlatvistas) {
        setWindowTitle(QStringLiteral("Platvista - ") + Tra(QStringLiteral("Banco")) + QStringLiteral(": ") + BancoActual);
        BtnImageExplorer->show();
        const bool open = ini.ReadBool(Seccion(), QStringLiteral("BtnImageExplorer"), false);
        BtnImageExplorer->setChecked(open);
        MuestraPnlDir(open);
    } else {
        setWindowTitle(QStringLiteral("Corvista"));
        BtnImageExplorer->hide();
        MuestraPnlDir(false);
    }
    BarSel->setVisible(!ModoPlatvistas);
    ffSeleccion->setVisible(!ModoPlatvistas);
    // The shortcuts are caught on this field, so it must have the focus from the start.
    TxtKey->setFocus();
    // Loading starts from the event loop, once the show itself is done. The order inside matters:
    // the first CargaTodas empties the strip while preparing it, so a saved selection loaded
    // before it would be lost.
    QTimer::singleShot(1, this, [this] {
        CargaTodas();
        if (!ModoPlatvistas)
            leeSeleccionUltima();
    });
}

// Both exec and show come through here. A dialog that is already visible is not placed again, so a
// window the user has moved stays where it is.
void TFrmCorvista::setVisible(bool visible)
{
    // Placed before it shows, so that the size also holds where no window manager maximises.
    if (visible && !isVisible())
        colocaVentana();
    QDialog::setVisible(visible);
}

// Restores the stored geometry. Without stored values the window takes three quarters of the work
// area, at least 873 by 600, and is centred: on a 1920 by 1080 area starting at 0,0 that is 1440
// by 810 at 240,135.
void TFrmCorvista::colocaVentana()
{
    ini::IniFile& ini = m_context.appIni();
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    const int w = ini.ReadInteger(Seccion(), QStringLiteral("Width"), std::max(873, screen.width() * 3 / 4));
    const int h = ini.ReadInteger(Seccion(), QStringLiteral("Height"), std::max(600, screen.height() * 3 / 4));
    const int l = ini.ReadInteger(Seccion(), QStringLiteral("Left"), screen.left() + (screen.width() - w) / 2);
    const int t = ini.ReadInteger(Seccion(), QStringLiteral("Top"), screen.top() + (screen.height() - h) / 2);
    setGeometry(l, t, w, h);
    // Defaults to true, so the first opening is maximised.
    if (ini.ReadBool(Seccion(), QStringLiteral("Maximizada"), true)) {
        // The whole work area also where no window manager maximises.
        setGeometry(screen);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

// Puts back the selection saved or loaded last. The ini holds the name with its extension and
// CargarSeleccion adds the extension itself, so it is taken off here: `a.b.QBP` becomes `a.b`.
void TFrmCorvista::leeSeleccionUltima()
{
    const QString last = m_context.appIni().ReadString(Seccion(), QStringLiteral("UltimoFichero"), QString());
    if (!last.isEmpty())
        CargarSeleccion(QFileInfo(last).completeBaseName());
    // A strip that was just restored does not count as edited, so closing does not ask about it.
    // This also holds when there was nothing to load.
    HaySeleccionCambios = false;
}

// Runs once in the life of the dialog: CargaTodas tests the flag set here, so later reloads by F5
// or by another choice of what to show keep the user's strip.
void TFrmCorvista::preparaSeleccion()
{
    m_seleccionPreparada = true;
    ffSeleccion->SetMargenes(5, 5, 22);
    VaciarSeleccion(ffSeleccion->Fotos);
    // One thumbnail row high.
    const int line = QFontMetrics(ffSeleccion->fp->FrameFont).height();
    // With pictures 100 high and a text line of 16 this gives 100 + 16 + 5 + 17 + 10 = 148 pixels.
    ffSeleccion->setFixedHeight(ffSeleccion->AltoImagen + line + 5 + 17 + 10);
    ffSeleccion->BtnRefreshClick();
}

// The mask is relative to Datos. Without a data folder hook the list is empty, so the grid shows
// nothing instead of failing.
QStringList TFrmCorvista::ficherosDatos(const QString& mask)
{
    DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
    if (!files)
        return {};
    return PlainNames(files->hacerDir(QStringLiteral("Datos/") + mask, true));
}

// Rebuilds the main grid from scratch: it reads the stored choice, works out the file masks, lists
// the files and turns them into rows. It runs after each showing, on F5 and when another choice of
// what to show is made.
void TFrmCorvista::CargaTodas()
{
    OcultaPreview();
    // Escape, a close or an earlier stop may have left the flag raised, which would also stop the
    // loading that starts below.
    PararProcesos = false;
    if (!ModoPlatvistas && !m_seleccionPreparada)
        preparaSeleccion();
    ffTodos->Vaciar();
    ffTodos->Filtro = TxtFiltro->text();
    ini::IniFile& ini = m_context.appIni();
    // The choices are read from the ini each time, so ElegirVerSolo must write a new choice before
    // calling this method, or the old one would come back.
    VerSolo_EnPlatvista = ini.ReadInteger(Seccion(), QStringLiteral("VerSolo"), 1);
    VerSoloPaciente = ini.ReadInteger(Seccion(), QStringLiteral("VerSoloPaciente"), 1);
    const qint64 patient = m_context.facade().IdPacienteActual();
    // The prefix is set when the choice is 2 and a patient is open. With choice 2 and no patient
    // it stays empty and the list is not narrowed to one patient.
    if (!ModoPlatvistas)
        PrefijoPacienteActual = VerSoloPaciente == 2 && patient > 0 ? QString::number(patient) : QString();
    const QString names = ModoPlatvistas ? QStringLiteral("Todos|Ficheros|Recetas del Banco")
                                         : QStringLiteral("Todos|Solo Paciente Actual");
    const int choice = ModoPlatvistas ? VerSolo_EnPlatvista : VerSoloPaciente;
    // The choice counts from 1 and section from 0: choice 2 in patient mode takes section 1, `Solo
    // Paciente Actual`.
    BtnVerSolo->setToolTip(Tra(QStringLiteral("Ver")) + QStringLiteral(": ") + Tra(names.section(u'|', choice - 1, choice - 1)));
    // Without an open patient the patient mode has nothing to narrow down to, so the button is
    // off.
    BtnVerSolo->setEnabled(ModoPlatvistas || patient > 0);

    QStringList files;
    if (ModoPlatvistas) {
        files = ficherosDatos(QStringLiteral("FotoReceta*.JPG"));
    } else {
        // For patient 123 the masks are `123_*.JPG`, `123_*.BMP` and `123_*.JPEG`. The underscore
        // keeps out the files of patient 1234, which also begin with 123.
        const QString prefix = PrefijoPacienteActual.isEmpty() ? QStringLiteral("12") : PrefijoPacienteActual + u'_';
        for (const QString& ext : {QStringLiteral("*.JPG"), QStringLiteral("*.BMP"), QStringLiteral("*.JPEG")})
            files += ficherosDatos(prefix + ext);
    }
    // The maximum is at least 1, because a progress bar with the range 0 to 0 shows an endless
    // busy animation.
    Barra->setRange(0, std::max(1, int(files.size())));
    Barra->show();
    if (ModoPlatvistas) {
        ffTodos->Fotos = RecipePhotoRows(files, Recetas, VerSolo_EnPlatvista);
    } else {
        FotoRows rows;
        for (const QString& f : files)
            rows.append(PatientPhotoRow(f));
        // Sorted by name without regard to case. The sort is stable, so equal names keep the order
        // of the masks above: JPG, BMP, JPEG.
        std::stable_sort(rows.begin(), rows.end(), [](const FotoRow& a, const FotoRow& b) {
            return QString::compare(a.Nombre, b.Nombre, Qt::CaseInsensitive) < 0;
        });
        ffTodos->Fotos = rows;
    }
    Barra->hide();
    ffTodos->BtnRefreshClick();
    ActualizaBotonesSeleccion();
}

// ---------------------------------------------------------------- top bar

void TFrmCorvista::BtnSizeClick(int n)
{
    OcultaPreview();
    // Done before the size is compared below, because clicking the button that is already down has
    // just released it.
    for (int i = 0; i < 4; ++i)
        BtnSize[i]->setChecked(i + 1 == n);
    const int size = n * 100;
    // The same size needs no new thumbnails.
    if (size == ffTodos->AnchoImagen)
        return;
    ffTodos->AnchoImagen = ffTodos->AltoImagen = size;
    // The old offset was measured with the old picture size, so the list starts again from the
    // top.
    ffTodos->fp->Offset = 0;
    ffTodos->BtnRefreshClick();
}

// Shows a menu at the pointer and returns the chosen item counted from 1; callers treat 0 or less
// as nothing chosen. Both strings are lists separated by bars, and the second may be empty.
int TFrmCorvista::menuEnRaton(const QString& items, const QString& enables)
{
    TDlgMenu* menu = DlgMenu();
    menu->ColocaSegunRaton();
    return menu->Execute(QString(), items, enables, this);
}

void TFrmCorvista::BtnVerSoloClick()
{
    const QStringList names = ModoPlatvistas
                                  ? QStringList{QStringLiteral("Todos"), QStringLiteral("Ficheros"), QStringLiteral("Recetas del Banco")}
                                  : QStringList{QStringLiteral("Todos"), QStringLiteral("Solo Paciente Actual")};
    const int current = ModoPlatvistas ? VerSolo_EnPlatvista : VerSoloPaciente;
    QStringList items, enables;
    for (int i = 0; i < names.size(); ++i) {
        items << Tra(names[i]);
        enables << (i + 1 == current ? QStringLiteral("F") : QStringLiteral("T"));
    }
    const int chosen = menuEnRaton(items.join(u'|') + u'|', enables.join(u'|') + u'|');
    if (chosen > 0)
        ElegirVerSolo(chosen);
}

// Stores the choice for the current mode and reloads. Choosing the value already in force does
// nothing, which saves a full reload.
void TFrmCorvista::ElegirVerSolo(int choice)
{
    const int current = ModoPlatvistas ? VerSolo_EnPlatvista : VerSoloPaciente;
    if (choice == current)
        return;
    if (ModoPlatvistas) {
        VerSolo_EnPlatvista = choice;
        m_context.appIni().WriteInteger(Seccion(), QStringLiteral("VerSolo"), choice);
    } else {
        VerSoloPaciente = choice;
        m_context.appIni().WriteInteger(Seccion(), QStringLiteral("VerSoloPaciente"), choice);
    }
    // Must follow the write above, since the reload reads the choice back from the ini.
    CargaTodas();
}

void TFrmCorvista::TxtFiltroChange()
{
    OcultaPreview();
    // Plain text, letter case ignored.
    ffTodos->Filtro = TxtFiltro->text().trimmed();
    // Beeps when a filter matches no row. An empty filter stays silent even if the grid itself is
    // empty.
    if (!ffTodos->Filtro.isEmpty() && ffTodos->FilasVisibles().isEmpty())
        CallBeep();
    // The filtered list may be much shorter than the old scroll position, so it is shown from its
    // start.
    ffTodos->fp->Offset = 0;
    ffTodos->BtnRefreshClick();
}

// ---------------------------------------------------------------- grid

void TFrmCorvista::OcultaPreview()
{
    ffPreview->hide();
}

// Shows one row enlarged over the dialog. The folder comes along because the row may be from the
// data folder or from the folder browser.
void TFrmCorvista::MuestraPreview(const FotoRow& row, const QString& dirOrigen)
{
    ffPreview->Vaciar();
    ffPreview->DirOrigen = dirOrigen;
    FotoRow copy = row;
    // The mark is cleared on a copy, so the preview does not look selected and the row in the grid
    // keeps its own state.
    copy.Seleccionado = false;
    ffPreview->Fotos = {copy};
    // The preview is a child outside the layout, so it is centred by hand and raised above the
    // grid; resizeEvent centres it again.
    ffPreview->move((width() - ffPreview->width()) / 2, (height() - ffPreview->height()) / 2);
    ffPreview->show();
    ffPreview->raise();
    ffPreview->BtnRefreshClick();
}

void TFrmCorvista::GridMouseDown(const QPoint& pos, Qt::MouseButton button, Qt::KeyboardModifiers mods, bool doubleClick)
{
    // The press position is kept for GridMouseMove, which measures the drag distance from it and
    // looks up the dragged row there.
    IniX = pos.x();
    IniY = pos.y();
    OcultaPreview();
    const int rn = ffTodos->RegistroEn(pos);
    // A double click on empty space, where the row is negative, shows nothing, but it still ends
    // here and leaves the selection alone.
    if (doubleClick && button == Qt::LeftButton) {
        if (rn >= 0)
            MuestraPreview(ffTodos->Fotos[rn], ffTodos->DirOrigen);
        return;
    }
    if (button == Qt::RightButton) {
        // The selection is updated before the menu opens, so the menu acts on the result of this
        // click.
        RightClickSelect(ffTodos->Fotos, Anchor,
                         rn, mods & (Qt::ShiftModifier | Qt::ControlModifier));
        ffTodos->fp->ImaBitmapResize();
        if (ModoPlatvistas) {
            // Works out which items are enabled and has to run before the menu appears.
            PumTodosPopup();
            PumTodos->popup(QCursor::pos());
        }
        return;
    }
    if (button != Qt::LeftButton)
        return;
    ClickSelect(ffTodos->Fotos, Anchor, rn, mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
    ffTodos->fp->ImaBitmapResize();
}

// Starts a drag with a single copied row in the floating thumbnail. The row stays in ffDrag until
// the drop reads it from there.
void TFrmCorvista::iniciaArrastre(const FotoRow& row, const QString& dirOrigen)
{
    ffDrag->Vaciar();
    ffDrag->DirOrigen = dirOrigen;
    FotoRow copy = row;
    copy.Seleccionado = false;
    ffDrag->Fotos = {copy};
    // -1 matches neither colour state, so the next call sets the background even if the last drag
    // ended in the same state.
    m_arrastreVerde = -1;
    pintaArrastre(false);
    ffDrag->show();
    ffDrag->raise();
    ffDrag->BtnRefreshClick();
    m_arrastrando = true;
}

// Called on every move; the remembered state means the background is set just when the pointer
// enters or leaves a possible target.
void TFrmCorvista::pintaArrastre(bool sobreDestino)
{
    const int state = sobreDestino ? 1 : 0;
    if (state == m_arrastreVerde)
        return;
    m_arrastreVerde = state;
    ffDrag->SetFondo(Rgb(sobreDestino ? kDragOverSlot : kDragElsewhere));
}

// Moves the thumbnail and works out the drop target afresh each time, so DestinoDragAndDrop is -1
// as soon as the pointer leaves the target's rows or the target is hidden.
void TFrmCorvista::mueveArrastre(const QPoint& globalPos, TFrameFotos* target)
{
    const QPoint local = mapFromGlobal(globalPos);
    // The thumbnail starts 30 pixels left of and above the pointer: with the pointer at 400,300
    // its corner is at 370,270.
    ffDrag->move(local - QPoint(30, 30));
    DestinoDragAndDrop = -1;
    if (target && target->isVisible()) {
        const QPoint at = target->fp->mapFromGlobal(globalPos);
        if (target->fp->rect().contains(at)) {
            const int rn = target->RegistroEn(at);
            if (rn >= 0)
                DestinoDragAndDrop = rn;
        }
    }
    pintaArrastre(DestinoDragAndDrop >= 0);
}

// Drags from the main grid exist in patient mode, where they end in the strip. In recipe mode this
// grid is the target of drags from the folder browser.
void TFrmCorvista::GridMouseMove(const QPoint& pos, Qt::MouseButtons buttons)
{
    if (ModoPlatvistas || !(buttons & Qt::LeftButton))
        return;
    const QPoint global = ffTodos->fp->mapToGlobal(pos);
    if (!m_arrastrando) {
        const int distance = QApplication::startDragDistance();
        // The drag begins once either axis exceeds the distance. With a distance of 10 and a press
        // at 50,50, moving to 58,60 is still a click and 61,50 starts the drag.
        if (std::abs(pos.x() - IniX) <= distance && std::abs(pos.y() - IniY) <= distance)
            return;
        // The row is looked up where the button went down, as the pointer may have reached another
        // row by now.
        const int rn = ffTodos->RegistroEn(QPoint(IniX, IniY));
        if (rn < 0)
            return;
        m_arrastreDesdeDir = false;
        iniciaArrastre(ffTodos->Fotos[rn], ffTodos->DirOrigen);
    }
    mueveArrastre(global, ffSeleccion);
}

void TFrmCorvista::GridMouseUp(const QPoint&)
{
    // A release without a drag is the end of a plain click, already handled on the press.
    if (!m_arrastrando)
        return;
    m_arrastrando = false;
    ffDrag->hide();
    // A drop outside the strip's rows has no target and changes nothing.
    if (DestinoDragAndDrop >= 0 && !ffDrag->Fotos.isEmpty()) {
        DropIntoStrip(ffSeleccion->Fotos, DestinoDragAndDrop, ffDrag->Fotos.first());
        // Makes FormCloseQuery ask before these changes are lost.
        HaySeleccionCambios = true;
        NormalizaSeleccion();
    }
    DestinoDragAndDrop = -1;
}

bool TFrmCorvista::eventFilter(QObject* watched, QEvent* event)
{
    // The null checks matter during construction: the folder list installs this filter before
    // ffTodos exists.
    const bool grid = ffTodos && watched == ffTodos->fp;
    const bool dir = ffDir && watched == ffDir->fp;
    if ((grid || dir) && event->type() == QEvent::MouseMove) {
        auto* e = static_cast<QMouseEvent*>(event);
        // The grid's handler takes a local position and the folder list's handler takes a global
        // one. The event is not consumed and goes on to the widget.
        if (grid)
            GridMouseMove(e->position().toPoint(), e->buttons());
        else
            DirMouseMove(e->globalPosition().toPoint(), e->buttons());
    } else if ((grid || dir) && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (grid)
            GridMouseUp(e->position().toPoint());
        else
            DirMouseUp(e->globalPosition().toPoint());
    } else if (watched == TxtKey && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (ModoPlatvistas && (k->modifiers() & Qt::ControlModifier) && (k->key() == Qt::Key_C || k->key() == Qt::Key_V)) {
            // Refreshes the enabled states and the first selected row, as the shortcuts below rely
            // on both without the menu having been opened.
            PumTodosPopup();
            if (k->key() == Qt::Key_C && MnuCopiar->isEnabled())
                MnuCopiarClick();
            else if (k->key() == Qt::Key_V && MnuPegar->isEnabled())
                MnuPegarClick();
            // Consumes the key even when the action is disabled, so that the hidden text field
            // does not carry out its own copy or paste.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- selection strip

void TFrmCorvista::NormalizaSeleccion()
{
    // The qualifier is needed, because this member hides the Photos function of the same name. Run
    // it after each change of the strip's rows: it also updates the buttons and repaints the
    // strip.
    Photos::NormalizaSeleccion(ffSeleccion->Fotos);
    ActualizaBotonesSeleccion();
    ffSeleccion->BtnRefreshClick();
}

void TFrmCorvista::ActualizaBotonesSeleccion()
{
    // `*` marks the cached list of saved selections as stale. The folder is then read again;
    // otherwise the cached names serve, which keeps this cheap enough to call after every change.
    if (ListaFicheros == u"*")
        ListaFicheros = SelectionNamesList(m_context.moduleHooks().dataFolderFiles
                                               ? m_context.moduleHooks().dataFolderFiles->hacerDir(
                                                     QStringLiteral("Recursos/*.QBP"), true)
                                               : QString());
    const BarState s = SelectionBarState(ffSeleccion->Fotos, ListaFicheros);
    BtnVaciarSeleccion->setEnabled(s.vaciar);
    BtnGuardarSeleccion->setEnabled(s.guardar);
    BtnCompara1->setEnabled(s.ver);
    BtnCompara2->setEnabled(s.comparar);
    BtnCargarSeleccion->setEnabled(s.cargar);
    BtnBorrarSeleccion->setEnabled(s.borrar);
}

// Marks the cache stale before asking, so the menus also show selections written or removed since
// the last reading.
QStringList TFrmCorvista::NombresGuardados()
{
    ListaFicheros = QStringLiteral("*");
    ActualizaBotonesSeleccion();
    return ListaFicheros.split(u'|', Qt::SkipEmptyParts);
}

// Runs the action of one strip button. Cancelling a menu or dialog leaves the switch with a break,
// so the buttons and the strip are brought up to date at the end in every case.
void TFrmCorvista::BtnSeleccionClick(int which)
{
    OcultaPreview();
    QWidget* anchor = nullptr;
    switch (which) {
    case 1:
        VaciarSeleccion(ffSeleccion->Fotos);
        ffSeleccion->ImaList.clear();
        ffSeleccion->fp->Offset = 0;
        // A strip emptied on purpose has nothing to save, so closing does not ask.
        HaySeleccionCambios = false;
        break;
    case 2:
    case 3: {
        // Created at the first use and kept; the dialog is its parent and deletes it.
        if (!Compara)
            Compara = new TFrmCorvistaCompara(m_context.moduleHooks().dataFolderFiles, this);
        Compara->DosFotos = which == 3;
        // A last row without a file name is an empty slot and not a photo, so it is taken off
        // before the comparison; the strip is normalised again at the end.
        if (!ffSeleccion->Fotos.isEmpty() && ffSeleccion->Fotos.last().FileName.isEmpty())
            ffSeleccion->Fotos.removeLast();
        // Points at the strip's own rows, not at a copy. They must stay in place while the modal
        // exec runs.
        Compara->Filas = &ffSeleccion->Fotos;
        if (QScreen* screen = this->screen())
            Compara->setGeometry(screen->geometry());
        Compara->setWindowState(Qt::WindowMaximized);
        Compara->exec();
        break;
    }
    case 4: {
        anchor = BtnGuardarSeleccion;
        const QStringList names = NombresGuardados();
        QString items = names.join(u'|');
        // With the names A and B the menu is `A|B|-|Nuevo...|`. Choices 1 and 2 are the saved
        // names, and any higher choice means a new one.
        if (!items.isEmpty())
            items += QStringLiteral("|-|");
        items += Tra(QStringLiteral("Nuevo")) + QStringLiteral("...|");
        const int chosen = menuEnRaton(items, QString());
        if (chosen <= 0)
            break;
        QString name;
        if (chosen <= names.size()) {
            name = names[chosen - 1];
        } else {
            TDlgComboBox* dlg = DlgComboBox();
            dlg->Cbx->clear();
            dlg->Cbx->addItems(names);
            // Proposes the last name used, so saving under it again takes one confirmation.
            dlg->Cbx->setEditText(UltimoFicheroSeleccion);
            dlg->ColocaSegunControl(anchor, TAlign::alRight);
            if (dlg->exec() != QDialog::Accepted)
                break;
            // The typed name becomes a file name, so it is cleaned first, and a name with nothing
            // left saves nothing.
            name = CleanFileName(dlg->Cbx->currentText().trimmed(), QChar(0)).trimmed();
            if (name.isEmpty())
                break;
        }
        GuardarSeleccion(name, anchor);
        break;
    }
    case 5:
    case 6: {
        const QStringList names = NombresGuardados();
        if (names.isEmpty())
            break;
        const int chosen = menuEnRaton(names.join(u'|') + u'|', QString());
        if (chosen <= 0 || chosen > names.size())
            break;
        if (which == 5)
            CargarSeleccion(names[chosen - 1]);
        else
            BorrarSeleccion(names[chosen - 1], BtnBorrarSeleccion);
        break;
    }
    default:
        break;
    }
    ActualizaBotonesSeleccion();
    NormalizaSeleccion();
}

// Writes the strip to Recursos under the given name. Returns false, with nothing written, when
// there is no hook, the name is empty or the user refuses to overwrite.
bool TFrmCorvista::GuardarSeleccion(const QString& name, QWidget* anchor)
{
    DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
    if (!files || name.isEmpty())
        return false;
    const QString path = QStringLiteral("Recursos/") + name + QStringLiteral(".QBP");
    if (files->fileExists(path, true)) {
        SetDialogAnchor(anchor);
        const QString text = Tra(QStringLiteral("153"), QStringLiteral("Se va a proceder a sobreescribir el Estilo que ya "
                                                                      "existente con el nombre \"%s\". ¿Confirma la operación?"))
                                 .replace(QStringLiteral("%s"), UpperStr(name));
        const QString buttons = Tra(QStringLiteral("154"), QStringLiteral("Sí=Guarda el estilo en el fichero ya existente.|"
                                                                         "No=Cancela la operación de guardar.|"));
        // Answer 1 is the first button, Sí; any other answer, such as closing the question, leaves
        // the file as it was.
        if (CallMessageDlgChoice(Tra(QStringLiteral("Sobrescribir Estilo")), text, buttons, 2, false) != 1)
            return false;
    }
    // The file holds just the file names, in strip order; CargarSeleccion builds the rows again
    // from them.
    QStringList names;
    for (const FotoRow& r : ffSeleccion->Fotos)
        names << r.FileName;
    files->grabaFicheroBytes(path, EncodeQbp(names));
    m_context.facade().RegistrarFicheroParaSincro(path);
    UltimoFicheroSeleccion = name;
    // The new name may not be in the cached list yet, so the list is marked for reading again.
    ListaFicheros = QStringLiteral("*");
    HaySeleccionCambios = false;
    m_context.appIni().WriteString(Seccion(), QStringLiteral("UltimoFichero"), name + QStringLiteral(".QBP"));
    return true;
}

// Replaces the strip with a saved selection. A missing or unreadable file returns false before
// anything is touched, so the present strip survives.
bool TFrmCorvista::CargarSeleccion(const QString& name)
{
    DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
    const QString path = QStringLiteral("Recursos/") + name + QStringLiteral(".QBP");
    QByteArray bytes;
    if (!files || !files->fileExists(path, true) || !files->cargaFicheroBytes(path, bytes))
        return false;
    FotoRows rows;
    // The rows are made from the stored names alone; whether the photos still exist is not checked
    // here.
    for (const QString& f : DecodeQbp(bytes))
        rows.append(PatientPhotoRow(f));
    ffSeleccion->Vaciar();
    ffSeleccion->Fotos = rows;
    UltimoFicheroSeleccion = name;
    HaySeleccionCambios = false;
    // Remembered so that leeSeleccionUltima can load the same selection at the next opening.
    m_context.appIni().WriteString(Seccion(), QStringLiteral("UltimoFichero"), name + QStringLiteral(".QBP"));
    NormalizaSeleccion();
    return true;
}

// Deletes a saved selection after a question. The photos now in the strip stay there, as only the
// saved list goes.
bool TFrmCorvista::BorrarSeleccion(const QString& name, QWidget* anchor)
{
    DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
    const QString path = QStringLiteral("Recursos/") + name + QStringLiteral(".QBP");
    if (!files || !files->fileExists(path, true))
        return false;
    SetDialogAnchor(anchor);
    const QString text = Tra(QStringLiteral("155"), QStringLiteral("Se va a proceder a ELIMINAR el Estilo con nombre \"%s\". "
                                                                  "¿Confirma la operación?"))
                             .replace(QStringLiteral("%s"), UpperStr(name));
    const QString buttons = Tra(QStringLiteral("156"), QStringLiteral("Sí=Elimina el estilo existente.|No=Cancela la "
                                                                     "operación de eliminar.|"));
    if (CallMessageDlgChoice(Tra(QStringLiteral("Eliminar Estilo")), text, buttons, 2, false) != 1)
        return false;
    m_context.facade().BorrarFichero_CeroBytes(path);
    m_context.facade().RegistrarFicheroParaSincro(path);
    // Forgets the last name, so the next save does not propose the deleted one.
    UltimoFicheroSeleccion.clear();
    ListaFicheros = QStringLiteral("*");
    return true;
}

// ---------------------------------------------------------------- recipe photos

void TFrmCorvista::PumTodosPopup()
{
    // Decides which recipe photo actions are possible for the current selection and clipboard.
    // Both the menu and the keyboard shortcuts run it first.
    DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
    const QList<int> selected = SelectedRows(ffTodos->Fotos);
    // Kept for MnuCopiarClick; -1 means that nothing is selected.
    RnPrimerSeleccionado = selected.isEmpty() ? -1 : selected.first();
    const auto exists = [files, this](int rn) {
        return files && files->fileExists(QStringLiteral("Datos/") + ffTodos->Fotos[rn].FileName, true);
    };
    // Copying needs exactly one row whose file exists. The size is tested first, so first() is not
    // called on an empty list.
    MnuCopiar->setEnabled(selected.size() == 1 && exists(selected.first()));
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // Pasting takes either the text that MnuCopiarClick puts on the clipboard or a picture from
    // another program, and needs at least one row to receive it.
    MnuPegar->setEnabled(!selected.isEmpty() && clip
                         && (QApplication::clipboard()->text().startsWith(QStringLiteral("StrClipBoardPlatvista"))
                             || clip->hasImage()));
    MnuDesdeArchivo->setEnabled(!selected.isEmpty());
    bool any = false;
    // One selected row with a file is enough to allow removal.
    for (int rn : selected)
        any = any || exists(rn);
    MnuQuitarImagen->setEnabled(any);
}

void TFrmCorvista::MnuCopiarClick()
{
    // The row number dates from the last PumTodosPopup, so it is checked against the rows as they
    // are now.
    if (RnPrimerSeleccionado < 0 || RnPrimerSeleccionado >= ffTodos->Fotos.size())
        return;
    // Puts a text with the file name on the clipboard, not the picture. The paste reads the file,
    // so it gets the contents the file has at that moment.
    QApplication::clipboard()->setText(ClipboardText(ffTodos->Fotos[RnPrimerSeleccionado].FileName));
}

// Writes one recipe photo into Datos and announces it to the other computers. A name that is not a
// plain data file name is skipped. The caller refreshes the grid, once for the whole batch.
void TFrmCorvista::escribeFotoReceta(const QString& fileName, const QByteArray& bytes)
{
    DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
    if (!files || !RecordFacade::IsPlainDataFileName(fileName))
        return;
    const QString path = QStringLiteral("Datos/") + fileName;
    files->grabaFicheroBytes(path, bytes);
    // Every write of the data folder reaches the other computers.
    m_context.facade().RegistrarFicheroParaSincro(path);
    // The file keeps its name when its picture changes, so a remembered thumbnail would go on
    // showing the old one.
    ffTodos->OlvidaMiniatura(fileName);
}

// Gives the clipboard picture to every selected row. The bytes are complete before the first
// write, so a failed read changes no file.
void TFrmCorvista::MnuPegarClick()
{
    const QList<int> selected = SelectedRows(ffTodos->Fotos);
    if (selected.isEmpty())
        return;
    QByteArray bytes;
    const QString text = QApplication::clipboard()->text();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // A recipe photo copied in this dialog is duplicated byte for byte, without encoding it again.
    if (text.startsWith(ClipboardMarker)) {
        const QString source = ClipboardSource(text);
        DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
        if (source.isEmpty() || !files || !files->fileExists(QStringLiteral("Datos/") + source, true)
            || !files->cargaFicheroBytes(QStringLiteral("Datos/") + source, bytes))
            return;
    } else if (clip && clip->hasImage()) {
        const QImage image = qvariant_cast<QImage>(clip->imageData());
        // A picture from elsewhere has no file bytes to reuse, so it is encoded from its pixels.
        bytes = RecipePhotoJpeg(image, {});
    }
    if (bytes.isEmpty())
        return;
    for (int rn : selected)
        escribeFotoReceta(ffTodos->Fotos[rn].FileName, bytes);
    ffTodos->BtnRefreshClick();
}

// Stores one picture file as the photo of the given rows. Returns false, with nothing written,
// when there are no rows or the file cannot be opened or turned into a photo.
bool TFrmCorvista::DaFotoARecetas(const QString& pictureFile, const QList<int>& rows)
{
    QFile file(pictureFile);
    if (rows.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray original = file.readAll();
    QImageReader reader(pictureFile);
    // Applies the orientation stored in the picture, so a photo taken on its side is read upright.
    reader.setAutoTransform(true);
    // Asked before read(), because the reader may give an empty format once the image has been
    // read.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    const bool jpeg = format == "jpeg" || format == "jpg";
    // The original bytes go along just for a JPEG; a bitmap passes an empty array and leaves the
    // pixels as the one source.
    const QByteArray bytes = RecipePhotoJpeg(image, jpeg ? original : QByteArray());
    if (bytes.isEmpty())
        return false;
    // Rows outside the grid are skipped, so a list that has grown shorter does no harm.
    for (int rn : rows)
        if (rn >= 0 && rn < ffTodos->Fotos.size())
            escribeFotoReceta(ffTodos->Fotos[rn].FileName, bytes);
    ffTodos->BtnRefreshClick();
    return true;
}

void TFrmCorvista::MnuDesdeArchivoClick()
{
    // The selection is taken before the file dialog opens, so the picture goes to the rows that
    // were selected when the command was given.
    const QList<int> selected = SelectedRows(ffTodos->Fotos);
    if (selected.isEmpty())
        return;
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), CbxLastDirs->currentText(),
        QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
    if (!file.isEmpty())
        DaFotoARecetas(file, selected);
}

// Removes the files of the selected rows and tells the other computers. The rows stay in the grid,
// since the list itself is not reloaded.
void TFrmCorvista::MnuQuitarImagenClick()
{
    for (int rn : SelectedRows(ffTodos->Fotos)) {
        const QString name = ffTodos->Fotos[rn].FileName;
        if (!RecordFacade::IsPlainDataFileName(name))
            continue;
        const QString path = QStringLiteral("Datos/") + name;
        m_context.facade().BorrarFichero_CeroBytes(path);
        m_context.facade().RegistrarFicheroParaSincro(path);
        ffTodos->OlvidaMiniatura(name);
    }
    ffTodos->BtnRefreshClick();
}

// ---------------------------------------------------------------- folder browser

void TFrmCorvista::BtnImageExplorerClick()
{
    // The button has already toggled when the click arrives, so this is the new state and not the
    // old one.
    const bool open = BtnImageExplorer->isChecked();
    MuestraPnlDir(open);
    m_context.appIni().WriteBool(Seccion(), QStringLiteral("BtnImageExplorer"), open);
}

void TFrmCorvista::MuestraPnlDir(bool show)
{
    // Nothing to do when the panel is already as asked, except that a visible panel with an empty
    // list is filled again.
    if (PnlDir->isVisible() == show && (!show || !ffDir->Fotos.isEmpty()))
        return;
    PnlDir->setVisible(show);
    if (!show)
        return;
    const int stored = m_context.appIni().ReadInteger(Seccion(), QStringLiteral("PnlDir_Width"), 300);
    // The panel gets at most half the window: a stored width of 600 becomes 436 in a window 873
    // wide, while 300 stays 300.
    const int w = std::min(stored, width() / 2);
    Splitter->setSizes({w, std::max(1, Splitter->width() - w)});
    CbxLastDirsChange();
}

// The user picks any picture, and the folder it lies in becomes the browsed folder.
void TFrmCorvista::BtnChangeDirClick()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), CbxLastDirs->currentText(),
        QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
    if (!file.isEmpty())
        ElegirCarpeta(QFileInfo(file).absolutePath());
}

void TFrmCorvista::ElegirCarpeta(const QString& dir)
{
    LastDirs = AddLastDir(LastDirs, dir);
    // The folder is looked up with a closing slash, so `D:/Fotos` is searched as `D:/Fotos/`.
    QString d = dir.endsWith(u'/') ? dir : dir + u'/';
    {
        // Clearing and refilling would each raise a change of index. They are silenced, and the
        // folder is loaded once by the call at the end.
        const QSignalBlocker block(CbxLastDirs);
        CbxLastDirs->clear();
        CbxLastDirs->addItems(LastDirs);
        // A folder that is not found gives -1, which becomes the first entry.
        CbxLastDirs->setCurrentIndex(std::max(0, int(LastDirs.indexOf(d))));
    }
    SaveLastDirs(LastDirsFile(), LastDirs);
    CbxLastDirsChange();
}

void TFrmCorvista::CbxLastDirsChange()
{
    OcultaPreview();
    if (!ModoPlatvistas)
        return;
    // Stops any loading: the flag stays set while the running passes see it.
    PararProcesos = true;
    for (TFrameFotos* f : {ffTodos, ffDir})
        f->EsperaCarga();
    // Lowered once both frames have stopped; if it stayed raised, the new folder would not load
    // either.
    PararProcesos = false;
    const QString dir = CbxLastDirs->currentText();
    m_context.appIni().WriteString(Seccion(), QStringLiteral("CbxLastDirs"), dir);
    ffDir->Vaciar();
    ffDir->DirOrigen = dir;
    ffDir->SetMargenes(5, 5, 22);
    FotoRows rows;
    // The folder and the mask are joined as they are, so the folder must end in a slash.
    // DirMouseUp joins the folder and a file name in the same way.
    const QStringList names = ListFiles(dir + QStringLiteral("*.JPG"), faNormal, false).split(u'|', Qt::SkipEmptyParts);
    for (const QString& n : names) {
        FotoRow r;
        r.FileName = n;
        r.Nombre = QFileInfo(n).completeBaseName();
        rows.append(r);
    }
    ffDir->Fotos = rows;
    ffDir->BtnRefreshClick();
    // The stop above also cut short the main grid, so its thumbnails are started again.
    ffTodos->CargaMiniaturas();
    // Choosing a folder leaves the focus on the combo box; the shortcuts need it back here.
    TxtKey->setFocus();
}

void TFrmCorvista::DirMouseDown(const QPoint& pos, Qt::MouseButton button, bool doubleClick)
{
    // Kept in coordinates of the folder list, for the drag distance and for finding the dragged
    // row.
    m_dirIni = pos;
    OcultaPreview();
    const int rn = ffDir->RegistroEn(pos);
    if (doubleClick && button == Qt::LeftButton && rn >= 0)
        MuestraPreview(ffDir->Fotos[rn], ffDir->DirOrigen);
}

// Same steps as GridMouseMove, but the drag goes to the main grid and puts a photo on a recipe.
void TFrmCorvista::DirMouseMove(const QPoint& globalPos, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton))
        return;
    if (!m_arrastrando) {
        // The press was stored in local coordinates, so the global position is converted before
        // the two are compared.
        const QPoint pos = ffDir->fp->mapFromGlobal(globalPos);
        const int distance = QApplication::startDragDistance();
        if (std::abs(pos.x() - m_dirIni.x()) <= distance && std::abs(pos.y() - m_dirIni.y()) <= distance)
            return;
        const int rn = ffDir->RegistroEn(m_dirIni);
        if (rn < 0)
            return;
        m_arrastreDesdeDir = true;
        iniciaArrastre(ffDir->Fotos[rn], ffDir->DirOrigen);
    }
    mueveArrastre(globalPos, ffTodos);
}

void TFrmCorvista::DirMouseUp(const QPoint&)
{
    if (!m_arrastrando)
        return;
    m_arrastrando = false;
    ffDrag->hide();
    // Copied and reset at once, so that no way out below leaves an old target behind.
    const int target = DestinoDragAndDrop;
    DestinoDragAndDrop = -1;
    if (target < 0 || ffDrag->Fotos.isEmpty())
        return;
    // The photo goes to the one row it was dropped on, whatever rows are selected.
    DaFotoARecetas(ffDrag->DirOrigen + ffDrag->Fotos.first().FileName, {target});
}

// ---------------------------------------------------------------- keys and closing

void TFrmCorvista::Refresca()
{
    // Stops the loading and waits for the frames before the rows are replaced, so no pass is still
    // working on the old ones.
    PararProcesos = true;
    for (TFrameFotos* f : {ffTodos, ffDir, ffSeleccion})
        f->EsperaCarga();
    PararProcesos = false;
    CargaTodas();
    // The folder browser is read again too, so new files in the chosen folder appear.
    if (PnlDir->isVisible())
        CbxLastDirsChange();
    ffTodos->CargaMiniaturas();
}

void TFrmCorvista::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Refresca();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape stops the loading of thumbnails. It returns before the base class, which would
        // close the dialog on this key.
        PararProcesos = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmCorvista::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The null check covers resizes that arrive while the constructor has not yet created the
    // preview.
    if (ffPreview && ffPreview->isVisible())
        ffPreview->move((width() - ffPreview->width()) / 2, (height() - ffPreview->height()) / 2);
}

// Stores the layout for the next opening; FormCloseQuery calls it before asking its question, so
// the values are kept even if the close is then cancelled.
void TFrmCorvista::guardaIni()
{
    ini::IniFile& ini = m_context.appIni();
    // A hidden panel has no width worth keeping, so the last one stored stays.
    if (PnlDir->isVisible())
        ini.WriteInteger(Seccion(), QStringLiteral("PnlDir_Width"), PnlDir->width());
    ini.WriteInteger(Seccion(), QStringLiteral("Size"), ffTodos->AnchoImagen);
    const bool maximised = isMaximized();
    ini.WriteBool(Seccion(), QStringLiteral("Maximizada"), maximised);
    // Position and size are stored for a normal window only, so closing while maximised keeps the
    // earlier values.
    if (!maximised && !isMinimized()) {
        ini.WriteInteger(Seccion(), QStringLiteral("Left"), x());
        ini.WriteInteger(Seccion(), QStringLiteral("Top"), y());
        ini.WriteInteger(Seccion(), QStringLiteral("Width"), width());
        ini.WriteInteger(Seccion(), QStringLiteral("Height"), height());
    }
}

// Returns whether the dialog may close. The question is asked in patient mode when the strip has
// unsaved changes.
bool TFrmCorvista::FormCloseQuery()
{
    PararProcesos = true;
    guardaIni();
    if (HaySeleccionCambios && !ModoPlatvistas) {
        const QString text = Tra(QStringLiteral("400"), QStringLiteral("La selección actual no ha sido guardada después de "
                                                                      "realizar cambios. ¿Desea cancelar el cierre para "
                                                                      "guardar los cambios?"));
        const QString buttons = Tra(QStringLiteral("401"), QStringLiteral("Sí=Cancela el proceso para poder guardar los cambios|"
                                                                         "No=No guarda los cambios, las modificaciones "
                                                                         "realizadas se perderán."));
        // Here Sí means staying: answer 1 cancels the close, and any other answer closes and loses
        // the changes.
        if (CallMessageDlgChoice(Tra(QStringLiteral("Guardar Cambios")), text, buttons, 1, false) == 1) {
            // The dialog stays open, so loading has to be possible again.
            PararProcesos = false;
            return false;
        }
    }
    return true;
}

void TFrmCorvista::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    PararProcesos = true;
    // The waits come before the close is accepted, so the dialog does not go away while a frame is
    // still loading.
    for (TFrameFotos* f : {ffTodos, ffDir, ffSeleccion, ffDrag, ffPreview})
        f->EsperaCarga();
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------- registration

namespace {

// Keeps one dialog for the patient photos and one for the recipes, each created at its first use,
// so that the mode of a living dialog does not change.
class PhotoLibraryOpener : public PhotoLibraryHook
{
public:
    explicit PhotoLibraryOpener(ShellContext& context) : m_context(context) {}
    // A dialog may already have been deleted with its parent window. QPointer is null then, and
    // deleting null does nothing.
    ~PhotoLibraryOpener() override
    {
        delete m_patients;
        delete m_recipes;
    }

    void openPhotoLibrary(QWidget* anchor) override
    {
        // Stops here when the user's rights do not allow patient photos, before a dialog is
        // created.
        if (RefuseAction(m_context, GuardedAction::PatientPhotos))
            return;
        // The parent is the window of the first anchor. If that window is destroyed the pointer
        // turns null, and the next call creates a new dialog.
        if (!m_patients)
            m_patients = new TFrmCorvista(m_context, anchor ? anchor->window() : nullptr);
        m_patients->ModoPlatvistas = false;
        m_patients->exec();
    }

    void openRecipes(QWidget* anchor, const QString& bankFile, const RecipePhotosLink::Recipes& recipes)
    {
        if (!m_recipes)
            m_recipes = new TFrmCorvista(m_context, anchor ? anchor->window() : nullptr);
        // Mode, bank name and recipes are set before exec, because showing the dialog reads the
        // first two and the load that follows reads the recipes.
        m_recipes->ModoPlatvistas = true;
        m_recipes->BancoActual = bankFile;
        m_recipes->Recetas = recipes;
        m_recipes->exec();
    }

private:
    ShellContext& m_context;
    QPointer<TFrmCorvista> m_patients;
    QPointer<TFrmCorvista> m_recipes;
};

} // namespace

void RegisterPhotoLibrary(ShellContext& context)
{
    // The context takes over the opener and returns a reference. The hook and the function below
    // both refer to that object, so it has to live as long as they can be called.
    auto& opener = context.keep(std::make_unique<PhotoLibraryOpener>(context));
    context.moduleHooks().photoLibrary = &opener;
    context.moduleTable<RecipePhotosLink>().open = [&opener](QWidget* anchor, const QString& bankFile,
                                                             const RecipePhotosLink::Recipes& recipes) {
        opener.openRecipes(anchor, bankFile, recipes);
    };
}
