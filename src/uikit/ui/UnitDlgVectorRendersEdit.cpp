// The icon editor's construction and wiring: the window, its panels, its
// settings and its events. The rest lives in VectorEditorWindow*.cpp.
#include "uikit/ui/UnitDlgVectorRendersEdit.h"

#include "uikit/ui/VectorEditorWindowParts.h"
#ifdef Q11_DEVELOPER_TOOLS

#include "core/ColourGeometry.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/RunTimeWindows.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/ini/IniFile.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/VectorEditorRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>


using namespace vectoredit;

TDlgVectorRendersEdit::TDlgVectorRendersEdit(TDlgVectorRenders& renders, const QString& iniPath,
                                             const QString& muteListPath, QWidget* parent)
    : QDialog(parent), m_renders(renders), Ini(std::make_unique<ini::IniFile>(iniPath)), m_muteListPath(muteListPath)
{
    setObjectName(QStringLiteral("DlgVectorRenders"));
    setWindowTitle(QStringLiteral("Vector Renders"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(589, 477);
    QFont f = font();
    f.setFamily(QStringLiteral("Segoe UI"));
    setFont(f);

    askName = [](const QString& title, QString& value) { return InputTextDlg(title, QString(), value, 1); };
    askPopup = [](const QString& items) { return PopupChoice(items); };
    askChoice = [](const QString& title, const QString& text, const QString& buttons, int defaultButton) {
        if (Hooks().messageDlgChoice)
            return Hooks().messageDlgChoice(title, text, buttons, defaultButton, false);
        return MessageDlgChoice(title, text, buttons, defaultButton, false);
    };
    askColour = [this](const QList<QColor>& custom, QColor& colour) {
        for (int i = 0; i < custom.size() && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, custom.at(i));
        const QColor chosen = QColorDialog::getColor(colour, this, QStringLiteral("Color"),
                                                     QColorDialog::DontUseNativeDialog);
        if (!chosen.isValid())
            return false;
        colour = chosen;
        return true;
    };
    askPicture = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Load"), folder,
                                            QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.bmp *.gif)"));
    };

    buildWindow();
    readSettings();
    if (!m_muteListPath.isEmpty() && QFileInfo::exists(m_muteListPath)) {
        QFile file(m_muteListPath);
        if (file.open(QIODevice::ReadOnly))
            for (const QString& key : QString::fromUtf8(file.readAll()).split(u'\n'))
                if (!QString(key).remove(u'\r').isEmpty())
                    m_renders.MuteList.insert(QString(key).remove(u'\r'));
    }
}

TDlgVectorRendersEdit::~TDlgVectorRendersEdit() = default;

QSet<QString>& TDlgVectorRendersEdit::MuteList()
{
    return m_renders.MuteList;
}

// ------------------------------------------------------------------ window

void TDlgVectorRendersEdit::buildWindow()
{
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Split"));
    split->setChildrenCollapsible(false);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(split);

    // Library panel.
    PnlLibrary = new QWidget(split);
    PnlLibrary->setObjectName(QStringLiteral("PnlLibrary"));
    PnlLibrary->setMinimumWidth(100);
    auto* lib = new QVBoxLayout(PnlLibrary);
    lib->setContentsMargins(2, 2, 2, 2);
    auto* libBar = new QHBoxLayout;
    auto iconButton = [&](const char* name, const char* caption, IconCommand command) {
        auto* b = new QPushButton(QString::fromUtf8(caption), PnlLibrary);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, command] { run([&] { BtnEditIconClick(command); }); });
        libBar->addWidget(b);
        return b;
    };
    iconButton("BtnAddIcon", " + ", IconCommand::Add);
    iconButton("BtnDeleteIcon", " - ", IconCommand::Delete);
    iconButton("BtnDuplicateIcon", " = ", IconCommand::Duplicate);
    iconButton("BtnEditNombre", "N", IconCommand::Rename)->setToolTip(QStringLiteral("Edita el Nombre"));
    BtnCalco = new QPushButton(QStringLiteral(" Calco "), PnlLibrary);
    BtnCalco->setObjectName(QStringLiteral("BtnCalco"));
    connect(BtnCalco, &QPushButton::clicked, this, [this] { ToggleCalcoPanel(); });
    libBar->addWidget(BtnCalco);
    for (int i = 0; i < libBar->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(libBar->itemAt(i)->widget()))
            b->setMinimumWidth(24), b->setMaximumWidth(56);
    // The one worded button keeps its whole caption.
    BtnCalco->setMinimumWidth(BtnCalco->sizeHint().width());
    BtnCalco->setMaximumWidth(QWIDGETSIZE_MAX);
    lib->addLayout(libBar);
    TxtFiltro = new QLineEdit(PnlLibrary);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    TxtFiltro->setPlaceholderText(QStringLiteral("Filtro"));
    connect(TxtFiltro, &QLineEdit::textChanged, this, [this] { run([&] { ReconstruyeBiblioteca(); }); });
    lib->addWidget(TxtFiltro);
    ScrLibrary = new QScrollArea(PnlLibrary);
    ScrLibrary->setObjectName(QStringLiteral("ScrLibrary"));
    ScrLibrary->setWidgetResizable(false);
    ScrLibrary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_thumbnailHost = new QWidget;
    m_thumbnailHost->setAutoFillBackground(true);
    QPalette white = m_thumbnailHost->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_thumbnailHost->setPalette(white);
    ScrLibrary->setWidget(m_thumbnailHost);
    ScrLibrary->viewport()->installEventFilter(this);
    lib->addWidget(ScrLibrary, 1);

    // Preview strip.
    auto* strip = new QWidget(split);
    strip->setObjectName(QStringLiteral("PnlPreviews"));
    strip->setFixedWidth(138);
    auto* previews = new QVBoxLayout(strip);
    previews->setSpacing(6);
    for (int i = 0; i < 6; ++i) {
        m_previews[i] = new Preview(m_previewImages[i], kPreviewSizes[i], strip);
        m_previews[i]->setObjectName(QStringLiteral("ImaX%1").arg(kPreviewSizes[i]));
        previews->addWidget(m_previews[i], 0, Qt::AlignHCenter);
    }
    previews->addStretch(1);

    // Edit canvas and its handles.
    ImaEdit = new vectoredit::Canvas(*this, split);
    for (int n = 1; n <= 4; ++n)
        m_handles[n - 1] = new Handle(*this, n, m_canvasImage, ImaEdit);

    // Line panel.
    PnlMacro = buildLinePanel();
    split->addWidget(PnlLibrary);
    split->addWidget(strip);
    split->addWidget(ImaEdit);
    split->addWidget(PnlMacro);
    split->setStretchFactor(2, 1);
    PnlMacro->hide();

    PnlCalco = buildCalcoPanel();
    PnlMove = buildMovePanel();
    resize(900, 600);
}

QWidget* TDlgVectorRendersEdit::buildLinePanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PnlMacro"));
    panel->setMinimumWidth(100);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QGridLayout;
    bar->setSpacing(2);
    struct B {
        const char* name;
        const char* caption;
        const char* hint;
    };
    const B buttons[] = {
        {"BtnAddLine", " + ", "Añadir"},      {"BtnDeleteLine", " - ", "Eliminar Selección"},
        {"BtnDuplicateLine", " = ", "Duplicar"}, {"BtnUp", "Up", "Subir"},
        {"BtnDown", "Down", "Bajar"},          {"BtnColor", "Color", ""},
        {"BtnGrid", "Grid", "Mostrar/ocultar Grid"}, {"BtnMove", "Move", "Mover todo"},
        {"BtnCopy", "Copy", ""},               {"BtnCut", "Cut", ""},
        {"BtnPaste", "Paste", ""},             {"BtnInsert", "Insert", ""},
        {"BtnMute", "Mute", ""},
    };
    int i = 0;
    for (const B& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), panel);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setMinimumWidth(20);
        bar->addWidget(button, i / 5, i % 5);
        m_lineButtons << button;
        ++i;
    }
    auto line = [this](const char* name, LineCommand c) {
        connect(lineButton(QString::fromLatin1(name)), &QPushButton::clicked, this,
                [this, c] { run([&] { BtnEditLineClick(c); }); });
    };
    line("BtnAddLine", LineCommand::Add);
    line("BtnDeleteLine", LineCommand::Delete);
    line("BtnDuplicateLine", LineCommand::Duplicate);
    line("BtnUp", LineCommand::Up);
    line("BtnDown", LineCommand::Down);
    line("BtnColor", LineCommand::Colour);
    BtnGrid = lineButton(QStringLiteral("BtnGrid"));
    BtnGrid->setCheckable(true);
    connect(BtnGrid, &QPushButton::toggled, this, [this] { RepaintViews(); });
    BtnMove = lineButton(QStringLiteral("BtnMove"));
    connect(BtnMove, &QPushButton::clicked, this, [this] { ToggleMovePanel(); });
    connect(lineButton(QStringLiteral("BtnCopy")), &QPushButton::clicked, this, [this] { run([&] { BtnCopyClick(); }); });
    connect(lineButton(QStringLiteral("BtnCut")), &QPushButton::clicked, this, [this] { run([&] { BtnCutClick(); }); });
    connect(lineButton(QStringLiteral("BtnPaste")), &QPushButton::clicked, this,
            [this] { run([&] { BtnPasteClick(false); }); });
    connect(lineButton(QStringLiteral("BtnInsert")), &QPushButton::clicked, this,
            [this] { run([&] { BtnPasteClick(true); }); });
    connect(lineButton(QStringLiteral("BtnMute")), &QPushButton::clicked, this, [this] { run([&] { BtnMuteClick(); }); });
    col->addLayout(bar);

    TxtMacro = new QListWidget(panel);
    TxtMacro->setObjectName(QStringLiteral("TxtMacro"));
    TxtMacro->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TxtMacro->setUniformItemSizes(true);
    TxtMacro->setItemDelegate(new LineDelegate(*this, TxtMacro));
    connect(TxtMacro, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            run([&] { TxtMacroClick(); });
    });
    col->addWidget(TxtMacro, 1);

    // Polygon panel.
    PnlPoligono = new QWidget(panel);
    PnlPoligono->setObjectName(QStringLiteral("PnlPoligono"));
    auto* poly = new QGridLayout(PnlPoligono);
    poly->addWidget(new QLabel(QStringLiteral("Poligono"), PnlPoligono), 0, 0, 1, 2);
    CbxLineasIndependientes = new QCheckBox(QStringLiteral("Lineas Independientes"), PnlPoligono);
    CbxLineasIndependientes->setObjectName(QStringLiteral("CbxLineasIndependientes"));
    connect(CbxLineasIndependientes, &QCheckBox::clicked, this,
            [this](bool on) { run([&] { SetLineasIndependientes(on); }); });
    TxtGrosorDeLinea = new QLineEdit(PnlPoligono);
    TxtGrosorDeLinea->setObjectName(QStringLiteral("TxtGrosorDeLinea"));
    TxtGrosorDeLinea->setToolTip(QStringLiteral("Grosor de Lineas"));
    TxtGrosorDeLinea->setMaximumWidth(60);
    connect(TxtGrosorDeLinea, &QLineEdit::textEdited, this,
            [this](const QString& t) { run([&] { SetGrosorDeLinea(t); }); });
    poly->addWidget(CbxLineasIndependientes, 1, 0);
    poly->addWidget(TxtGrosorDeLinea, 1, 1);
    PnlPoligono->hide();
    col->addWidget(PnlPoligono);

    // Palette panel.
    PnlPaleta = new QWidget(panel);
    PnlPaleta->setObjectName(QStringLiteral("PnlPaleta"));
    PnlPaleta->setFixedHeight(22 + 3 * 16 + 6);
    auto* paletteTitle = new QLabel(QStringLiteral("Paleta de Colores"), PnlPaleta);
    paletteTitle->move(8, 3);
    for (int s = 0; s < 27; ++s) {
        auto* sw = new Swatch(PnlPaleta);
        sw->move(8 + (s % 9) * 24, 22 + (s / 9) * 16);
        m_swatches << sw;
    }
    PnlPaleta->hide();
    col->addWidget(PnlPaleta);

    // Values panel.
    PnlValores = new QWidget(panel);
    PnlValores->setObjectName(QStringLiteral("PnlValores"));
    auto* values = new QGridLayout(PnlValores);
    for (int n = 1; n <= 5; ++n) {
        LbValor[n - 1] = new QLabel(PnlValores);
        LbValor[n - 1]->setObjectName(QStringLiteral("LbValor%1").arg(n));
        LbValor[n - 1]->setMinimumWidth(70);
        SbrValor[n - 1] = new QSlider(Qt::Horizontal, PnlValores);
        SbrValor[n - 1]->setObjectName(QStringLiteral("SbrValor%1").arg(n));
        SbrValor[n - 1]->setRange(0, 1000);
        connect(SbrValor[n - 1], &QSlider::valueChanged, this, [this, n](int v) {
            if (!m_filling)
                run([&] { SetSliderPosition(n, v); });
        });
        values->addWidget(LbValor[n - 1], n - 1, 0);
        values->addWidget(SbrValor[n - 1], n - 1, 1);
    }
    PnlValores->hide();
    col->addWidget(PnlValores);
    updateLineButtons();
    return panel;
}

QWidget* TDlgVectorRendersEdit::buildCalcoPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PnlCalco"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    panel->setPalette(pal);
    auto* grid = new QGridLayout(panel);
    auto slider = [&](const char* name, const char* caption, int lo, int hi, int row) {
        auto* s = new QSlider(Qt::Horizontal, panel);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        s->setMinimumWidth(160);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), panel), row, 0);
        grid->addWidget(s, row, 1, 1, 3);
        connect(s, &QSlider::valueChanged, this, [this] { RepaintViews(); });
        return s;
    };
    SbrCalcoZoom = slider("SbrCalcoZoom", "Zoom", 0, 1000, 0);
    SbrCalcoOffsetX = slider("SbrCalcoOffsetX", "Offset X", -1000, 1000, 1);
    SbrCalcoOffsetY = slider("SbrCalcoOffsetY", "Offset Y", -1000, 1000, 2);
    SbrCalcoAlpha = slider("SbrCalcoAlpha", "Alpha", 64, 255, 3);
    CbxVisibleCalco = new QCheckBox(QStringLiteral("Visible"), panel);
    CbxVisibleCalco->setObjectName(QStringLiteral("CbxVisibleCalco"));
    connect(CbxVisibleCalco, &QCheckBox::toggled, this, [this] { RepaintViews(); });
    auto* reset = new QPushButton(QStringLiteral("Reset"), panel);
    reset->setObjectName(QStringLiteral("BtnResetCalco"));
    connect(reset, &QPushButton::clicked, this, [this] { BtnResetCalcoClick(); });
    auto* load = new QPushButton(QStringLiteral("Load"), panel);
    load->setObjectName(QStringLiteral("BtnLoadCalco"));
    connect(load, &QPushButton::clicked, this, [this] {
        run([&] {
            const QString file = askPicture(m_calcoFile.isEmpty() ? QString() : QFileInfo(m_calcoFile).absolutePath());
            if (file.isEmpty())
                return;
            CargaCalco(file);
            CbxVisibleCalco->setChecked(true);
        });
    });
    BtnPasteCalco = new QPushButton(QStringLiteral("Paste"), panel);
    BtnPasteCalco->setObjectName(QStringLiteral("BtnPasteCalco"));
    connect(BtnPasteCalco, &QPushButton::clicked, this, [this] { run([&] { BtnPasteCalcoClick(); }); });
    grid->addWidget(CbxVisibleCalco, 4, 0);
    grid->addWidget(reset, 4, 1);
    grid->addWidget(load, 4, 2);
    grid->addWidget(BtnPasteCalco, 4, 3);
    LbCalco = new QLabel(panel);
    LbCalco->setObjectName(QStringLiteral("LbCalco"));
    LbCalco->setMaximumWidth(300);
    grid->addWidget(LbCalco, 5, 0, 1, 4);
    panel->adjustSize();
    panel->hide();
    return panel;
}

QWidget* TDlgVectorRendersEdit::buildMovePanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PnlMove"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    panel->setPalette(pal);
    auto* grid = new QGridLayout(panel);
    const struct {
        const char* caption;
        MoveCommand command;
    } moves[] = {{"Zoom Out", MoveCommand::ZoomOut}, {"Zoom In", MoveCommand::ZoomIn},
                 {"Izquierda", MoveCommand::Left},   {"Derecha", MoveCommand::Right},
                 {"Arriba", MoveCommand::Up},        {"Abajo", MoveCommand::Down}};
    int i = 0;
    for (const auto& m : moves) {
        auto* b = new QPushButton(QString::fromUtf8(m.caption), panel);
        b->setObjectName(QStringLiteral("BtnMove") + QString::fromUtf8(m.caption).remove(u' '));
        const MoveCommand c = m.command;
        connect(b, &QPushButton::clicked, this, [this, c] {
            const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
            run([&] { MoveAll(c, shift); });
        });
        grid->addWidget(b, i / 2, i % 2);
        ++i;
    }
    panel->adjustSize();
    panel->hide();
    return panel;
}

QPushButton* TDlgVectorRendersEdit::lineButton(const QString& name) const
{
    for (QPushButton* b : m_lineButtons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

QWidget* TDlgVectorRendersEdit::handle(int n) const
{
    return m_handles.at(n - 1);
}

QColor TDlgVectorRendersEdit::swatchColour(int i) const
{
    return m_swatches.at(i)->colour;
}

void TDlgVectorRendersEdit::run(const std::function<void()>& command)
{
    try {
        command();
    } catch (const AbortError&) {
    } catch (const Q11Error& e) {
        askChoice(QStringLiteral("Error"), e.message(), QString(), 1);
    }
}

// ---------------------------------------------------------------- settings

void TDlgVectorRendersEdit::readSettings()
{
    const int left = Ini->ReadInteger(kSection, QStringLiteral("Left"), -1);
    const int topY = Ini->ReadInteger(kSection, QStringLiteral("Top"), -1);
    const int w = Ini->ReadInteger(kSection, QStringLiteral("Width"), width());
    const int h = Ini->ReadInteger(kSection, QStringLiteral("Height"), height());
    resize(std::max(w, 589), std::max(h, 477));
    if (left >= 0 && topY >= 0)
        move(left, topY);
    BtnGrid->setChecked(Ini->ReadBool(kSection, QStringLiteral("BtnGrid"), true));
    auto* split = findChild<QSplitter*>(QStringLiteral("Split"));
    QList<int> sizes = split->sizes();
    const int lib = std::max(100, Ini->ReadInteger(kSection, QStringLiteral("PnlLibrary"), 233));
    const int mac = std::max(100, Ini->ReadInteger(kSection, QStringLiteral("PnlMacro"), 235));
    PnlLibrary->resize(lib, PnlLibrary->height());
    PnlMacro->resize(mac, PnlMacro->height());
    split->setSizes({lib, 138, std::max(150, width() - lib - mac - 138), mac});
    m_filling = true;
    CbxVisibleCalco->setChecked(Ini->ReadBool(kSection, QStringLiteral("CbxVisibleCalco"), false));
    SbrCalcoZoom->setValue(Ini->ReadInteger(kSection, QStringLiteral("SbrCalcoZoom"), 100));
    SbrCalcoOffsetX->setValue(Ini->ReadInteger(kSection, QStringLiteral("SbrCalcoOffsetX"), 0));
    SbrCalcoOffsetY->setValue(Ini->ReadInteger(kSection, QStringLiteral("SbrCalcoOffsetY"), 0));
    SbrCalcoAlpha->setValue(Ini->ReadInteger(kSection, QStringLiteral("SbrCalcoAlpha"), 128));
    m_filling = false;
}

void TDlgVectorRendersEdit::writeSettings()
{
    Ini->WriteInteger(kSection, QStringLiteral("Left"), x());
    Ini->WriteInteger(kSection, QStringLiteral("Top"), y());
    Ini->WriteInteger(kSection, QStringLiteral("Height"), height());
    Ini->WriteInteger(kSection, QStringLiteral("Width"), width());
    Ini->WriteBool(kSection, QStringLiteral("BtnGrid"), BtnGrid->isChecked());
    Ini->WriteInteger(kSection, QStringLiteral("PnlLibrary"), PnlLibrary->width());
    if (PnlMacro->width() >= 100)
        Ini->WriteInteger(kSection, QStringLiteral("PnlMacro"), PnlMacro->width());
    Ini->WriteBool(kSection, QStringLiteral("CbxVisibleCalco"), CbxVisibleCalco->isChecked());
    Ini->WriteInteger(kSection, QStringLiteral("SbrCalcoZoom"), SbrCalcoZoom->value());
    Ini->WriteInteger(kSection, QStringLiteral("SbrCalcoOffsetX"), SbrCalcoOffsetX->value());
    Ini->WriteInteger(kSection, QStringLiteral("SbrCalcoOffsetY"), SbrCalcoOffsetY->value());
    Ini->WriteInteger(kSection, QStringLiteral("SbrCalcoAlpha"), SbrCalcoAlpha->value());
    if (LastIconLibClick)
        Ini->WriteString(kSection, QStringLiteral("LastIconoName"), LastIconLibClick->HelpKeyword);
}

void TDlgVectorRendersEdit::saveMuteList()
{
    if (m_muteListPath.isEmpty())
        return;
    QStringList keys(m_renders.MuteList.begin(), m_renders.MuteList.end());
    keys.sort();
    QDir().mkpath(QFileInfo(m_muteListPath).absolutePath());
    QFile file(m_muteListPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((keys.join(QStringLiteral("\r\n")) + (keys.isEmpty() ? QString() : QStringLiteral("\r\n"))).toUtf8());
}

void TDlgVectorRendersEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_renders.MuteIconName = CurrentMacroName;
    m_renders.LiberaRenders();
    if (m_shown)
        return;
    m_shown = true;
    ReconstruyeBiblioteca();
    HayCambios = false;
    const QString last = Ini->ReadString(kSection, QStringLiteral("LastCalcoFile"), QString());
    if (!last.isEmpty() && QFileInfo::exists(last))
        run([&] { CargaCalco(last); });
    const int ix = m_renders.BuscaIcono(Ini->ReadString(kSection, QStringLiteral("LastIconoName"), QString()));
    if (ix >= 0)
        SelectIcon(ix);
}

void TDlgVectorRendersEdit::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && BtnPasteCalco) {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        BtnPasteCalco->setEnabled(mime && mime->hasImage());
    }
}

bool TDlgVectorRendersEdit::FormCloseQuery()
{
    bool close = true;
    if (HayCambios) {
        const int answer = askChoice(
            QStringLiteral("¿Guardar los iconos en el fichero de iconos?"), PathFileOfIconList,
            QStringLiteral("Guardar=Sobrescribe el fichero de iconos actual (el anterior se guarda con la fecha).|"
                           "No Guardar=Se podrán perder los cambios!!|Continua=Y Continua trabajando"),
            1);
        if (answer == 1) {
            try {
                GuardaBiblioteca();
            } catch (const Q11Error& e) {
                askChoice(QStringLiteral("Error"), e.message(), QString(), 1);
                close = false;
            }
        } else if (answer != 2) {
            close = false;
        }
    }
    m_renders.LiberaRenders();
    return close;
}

void TDlgVectorRendersEdit::reject()
{
    // Escape, the window's close button and close() all come here.
    if (!FormCloseQuery())
        return;
    writeSettings();
    saveMuteList();
    // Muting holds while the editor is open.
    m_renders.MuteIconName.clear();
    m_renders.LiberaRenders();
    PnlCalco->hide();
    PnlMove->hide();
    QDialog::reject();
}

void TDlgVectorRendersEdit::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutThumbnails();
}

bool TDlgVectorRendersEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrLibrary->viewport() && event->type() == QEvent::Resize)
        layoutThumbnails();
    return QDialog::eventFilter(watched, event);
}

#endif
