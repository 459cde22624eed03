#include "uikit/ui/UnitDlgVectorRendersEdit.h"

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

namespace {

const QString kSection = QStringLiteral("DlgVectorRenders");
constexpr int kHandleSize = 15;
constexpr int kThumbWidth = 50;
constexpr int kThumbHeight = 70;
constexpr int kPreviewSizes[6] = {16, 20, 32, 48, 64, 128};
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

int fieldValue(const QStringList& f, int i)
{
    bool ok = false;
    const int v = f.value(i).trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString kindOf(const QString& line)
{
    return line.section(u':', 0, 0).trimmed().toUpper();
}

int toPixels(int units, int factor)
{
    return int(RoundHalfEvenInt(units / 1000.0 * factor));
}

int toUnits(int pixels, int factor)
{
    return int(RoundHalfEvenInt(SafeDiv(pixels, factor) * 1000.0));
}

} // namespace

namespace vectoredit {

class Thumbnail : public QWidget
{
public:
    Thumbnail(TDlgVectorRendersEdit& owner, int index, const QString& name, QWidget* parent)
        : QWidget(parent), m_owner(owner), Tag(index), HelpKeyword(name)
    {
        setObjectName(QStringLiteral("LibIco%1").arg(index));
        setFixedSize(kThumbWidth, kThumbHeight);
        setToolTip(name);
    }
    TDlgVectorRendersEdit& m_owner;
    int Tag;
    QString HelpKeyword;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_owner.paintThumbnail(p, *this);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_owner.SelectIcon(Tag);
    }
};

class Preview : public QWidget
{
public:
    Preview(const QImage& image, int side, QWidget* parent) : QWidget(parent), m_image(image)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_image);
    }

private:
    const QImage& m_image;
};

class Canvas : public QWidget
{
public:
    Canvas(TDlgVectorRendersEdit& owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        setObjectName(QStringLiteral("ImaEdit"));
        setMinimumSize(150, 150);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_owner.paintCanvas(p);
    }
    void resizeEvent(QResizeEvent*) override { m_owner.RepaintViews(); }

private:
    TDlgVectorRendersEdit& m_owner;
};

// A draggable point of the current line on the edit canvas.
class Handle : public QWidget
{
public:
    Handle(TDlgVectorRendersEdit& owner, int n, const QImage& background, QWidget* parent)
        : QWidget(parent), m_owner(owner), m_n(n), m_background(background)
    {
        setObjectName(QStringLiteral("Punto%1").arg(n));
        setFixedSize(kHandleSize, kHandleSize);
        setCursor(Qt::SizeAllCursor);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), m_background, QRect(pos(), size()));
        const QColor ink(0, 0, 0, 0x40);
        p.setPen(ink);
        p.drawRect(0, 0, width() - 1, height() - 1);
        p.drawLine(0, 0, width() - 1, height() - 1);
        p.drawLine(width() - 1, 0, 0, height() - 1);
        p.setPen(Qt::black);
        QFont f = p.font();
        f.setPixelSize(10);
        p.setFont(f);
        p.drawText(QRect(3, 0, width() - 3, height()), Qt::AlignLeft | Qt::AlignTop, QString::number(m_n));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        m_press = e->position().toPoint();
        m_owner.handlePressed(m_n);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() != Qt::LeftButton || e->modifiers() != Qt::NoModifier || m_press.isNull())
            return;
        const QPoint delta = e->position().toPoint() - m_press;
        // The handle's centre follows the pointer.
        m_owner.DragHandleTo(m_n, pos() + delta + QPoint(kHandleSize / 2, kHandleSize / 2));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        m_press = QPoint();
        m_owner.ReleaseHandle();
    }

private:
    TDlgVectorRendersEdit& m_owner;
    int m_n;
    const QImage& m_background;
    QPoint m_press;
};

// One colour of the palette panel; its outline turns black under the pointer.
class Swatch : public QWidget
{
public:
    explicit Swatch(QWidget* parent) : QWidget(parent) { setFixedSize(24, 16); }
    QColor colour = Qt::white;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), colour);
        p.setPen(m_over ? QColor(Qt::black) : palette().color(QPalette::Button));
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
    void enterEvent(QEnterEvent*) override
    {
        m_over = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_over = false;
        update();
    }

private:
    bool m_over = false;
};

// The line list's rows (TxtMacroDrawItem).
class LineDelegate : public QStyledItemDelegate
{
public:
    LineDelegate(TDlgVectorRendersEdit& owner, QObject* parent) : QStyledItemDelegate(parent), m_owner(owner) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 23);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool marked = option.state.testFlag(QStyle::State_Selected) || index.row() == m_owner.IxLinea;
        p->fillRect(r, marked ? MixColor(QColor(0xC0, 0xC0, 0xC0), 50, Qt::white) : QColor(Qt::white));
        const QString line = index.data().toString();
        const QString kind = kindOf(line);
        QString text = line;
        if (kind == QLatin1String("N"))
            text = QStringLiteral("Nombre: \"") + line.section(u':', 1) + u'"';
        else if (kind == QLatin1String("C"))
            text = QStringLiteral("Color Linea");
        else if (kind == QLatin1String("F"))
            text = QStringLiteral("Color Relleno");
        QFont f = option.font;
        const QSet<QString>& mute = m_owner.MuteList();
        if (!mute.isEmpty() && mute.contains(MuteKey(m_owner.CurrentMacroName, line)))
            f.setStrikeOut(true);
        p->save();
        p->setFont(f);
        p->setPen(Qt::black);
        p->drawText(r.adjusted(2, 2, -22, 0), Qt::AlignLeft | Qt::AlignTop, text);
        p->restore();
        if (kind == QLatin1String("C") || kind == QLatin1String("F")) {
            QColor swatch = Qt::transparent;
            try {
                const TColor c = TDlgVectorRenders::ColorDeTexto(line.section(u':', 1, 1));
                if (c != Colors::clNone)
                    swatch = ColorToQColor(c);
            } catch (const Q11Error&) {
            }
            const QRect box(QPoint(r.right() - 20, r.top() + 2), QPoint(r.right() - 2, r.bottom() - 2));
            p->fillRect(box, swatch);
            p->setPen(QColor(0xC0, 0xC0, 0xC0));
            p->drawRect(box);
        }
    }

private:
    TDlgVectorRendersEdit& m_owner;
};

} // namespace vectoredit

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

// ----------------------------------------------------------------- library

QString TDlgVectorRendersEdit::iconName(int libraryIndex) const
{
    const QString entry = m_renders.ListaDeIconos().value(libraryIndex);
    if (!entry.startsWith(QLatin1String("N:")))
        return QString();
    const int bar = entry.indexOf(u'|');
    return bar < 0 ? entry.mid(2) : entry.mid(2, bar - 2);
}

void TDlgVectorRendersEdit::ReconstruyeBiblioteca()
{
    ScrLibrary->hide();
    qDeleteAll(m_thumbnails);
    m_thumbnails.clear();
    LastIconLibClick = nullptr;
    const QString filter = TxtFiltro->text();
    Thumbnail* first = nullptr;
    const QStringList& library = m_renders.ListaDeIconos();
    for (int i = 0; i < library.size() && i < 10000; ++i) {
        const QString name = iconName(i);
        if (!filter.isEmpty() && !name.contains(filter, Qt::CaseInsensitive))
            continue;
        auto* t = new Thumbnail(*this, i, name, m_thumbnailHost);
        t->show();
        m_thumbnails << t;
        if (i == 0)
            first = t;
    }
    layoutThumbnails();
    if (first)
        SelectIcon(0);
    ScrLibrary->show();
}

void TDlgVectorRendersEdit::SetFilter(const QString& text)
{
    TxtFiltro->setText(text);
}

QStringList TDlgVectorRendersEdit::VisibleThumbnails() const
{
    QStringList names;
    for (const Thumbnail* t : m_thumbnails)
        names << t->HelpKeyword;
    return names;
}

int TDlgVectorRendersEdit::SelectedIcon() const
{
    return LastIconLibClick ? LastIconLibClick->Tag : -1;
}

void TDlgVectorRendersEdit::layoutThumbnails()
{
    if (!m_thumbnailHost || !ScrLibrary)
        return;
    ScrLibrary->verticalScrollBar()->setValue(0);
    const int right = ScrLibrary->viewport()->width();
    int x = 5;
    int y = 5;
    for (Thumbnail* t : std::as_const(m_thumbnails)) {
        if (x != 5 && x + kThumbWidth > right - 5) {
            x = 5;
            y += kThumbHeight + 5;
        }
        t->move(x, y);
        x += kThumbWidth + 5;
    }
    m_thumbnailHost->resize(std::max(right, kThumbWidth + 10), y + kThumbHeight + 5);
}

void TDlgVectorRendersEdit::paintThumbnail(QPainter& p, Thumbnail& t)
{
    p.fillRect(t.rect(), Qt::white);
    const int cell = t.width() / 10;
    const QColor square(0, 0, 0, 0x28);
    for (int row = 0; row * cell < t.height() && cell > 0; ++row)
        for (int c = 0; c < 10; ++c)
            if ((row + c) % 2 != 0)
                p.fillRect(c * cell, row * cell, cell, cell, square);
    if (&t == LastIconLibClick.data()) {
        p.setPen(QColor(0, 0, 0, 0x84));
        p.drawRect(0, 0, 50, 50);
    }
    p.drawImage(0, 0, m_renders.Icon(t.HelpKeyword, kThumbWidth, kThumbWidth));
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(3, 52, t.width() - 3, 16), Qt::AlignLeft | Qt::AlignTop, t.HelpKeyword);
}

void TDlgVectorRendersEdit::repaintSelectedThumbnail()
{
    if (LastIconLibClick)
        LastIconLibClick->update();
}

bool TDlgVectorRendersEdit::SelectIcon(int libraryIndex)
{
    Thumbnail* found = nullptr;
    for (Thumbnail* t : std::as_const(m_thumbnails))
        if (t->Tag == libraryIndex)
            found = t;
    if (!found)
        return false;
    Thumbnail* previous = LastIconLibClick;
    LastIconLibClick = found;
    if (previous)
        previous->update();
    ScrLibrary->ensureWidgetVisible(found);
    found->update();
    IxIcono = libraryIndex;
    CurrentMacroName = found->HelpKeyword;
    m_renders.MuteIconName = CurrentMacroName;
    setWindowTitle(QStringLiteral("Vector Renders: ") + CurrentMacroName
                   + (CurrentMacroName.startsWith(QLatin1String("Sim_"), Qt::CaseInsensitive)
                          ? QStringLiteral(" [CON SIMETRIA]")
                          : QString()));
    loadListFromEntry();
    PnlMacro->show();
    SetCurrentLine(-1);
    return true;
}

void TDlgVectorRendersEdit::loadListFromEntry()
{
    QStringList items = m_renders.ListaDeIconos().value(IxIcono).split(u'|');
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    MacrosDelIconoActual = items;
    m_filling = true;
    TxtMacro->clear();
    TxtMacro->addItems(items);
    m_filling = false;
}

// ------------------------------------------------------------------- lines

QList<int> TDlgVectorRendersEdit::selectedRows() const
{
    QList<int> rows;
    for (int i = 0; i < TxtMacro->count(); ++i)
        if (TxtMacro->item(i)->isSelected())
            rows << i;
    return rows;
}

void TDlgVectorRendersEdit::SetCurrentLine(int row)
{
    if (row < 0) {
        m_filling = true;
        TxtMacro->clearSelection();
        TxtMacro->setCurrentRow(-1);
        m_filling = false;
        TxtMacroClick();
        return;
    }
    SelectLines({row});
}

void TDlgVectorRendersEdit::SelectLines(const QList<int>& rows)
{
    m_filling = true;
    TxtMacro->clearSelection();
    if (!rows.isEmpty())
        TxtMacro->setCurrentRow(rows.first(), QItemSelectionModel::ClearAndSelect);
    for (int r : rows)
        if (QListWidgetItem* item = TxtMacro->item(r))
            item->setSelected(true);
    m_filling = false;
    TxtMacroClick();
}

void TDlgVectorRendersEdit::TxtMacroClick()
{
    IxLinea = TxtMacro->currentRow();
    if (IxLinea >= TxtMacro->count())
        IxLinea = -1;
    Linea = IxLinea >= 0 ? TxtMacro->item(IxLinea)->text().split(u':') : QStringList();
    updateLineButtons();
    RepaintViews();
    PnlValores->hide();
    const QString kind = Linea.value(0).trimmed().toUpper();
    if (kind == QLatin1String("A") || kind == QLatin1String("L") || kind == QLatin1String("R"))
        fillValueSliders();
    PnlPaleta->hide();
    PnlPoligono->hide();
    bool colours = false;
    bool polygons = false;
    for (int r : selectedRows()) {
        const QString k = kindOf(TxtMacro->item(r)->text());
        colours = colours || k == QLatin1String("C") || k == QLatin1String("F");
        polygons = polygons || k == QLatin1String("P");
    }
    if (colours) {
        fillPalette();
        PnlPaleta->show();
    }
    if (polygons) {
        fillPolygonPanel();
        PnlPoligono->show();
    }
    TxtMacro->viewport()->update();
}

void TDlgVectorRendersEdit::updateLineButtons()
{
    const int i = IxLinea;
    const int count = TxtMacro ? TxtMacro->count() : 0;
    const QString kind = Linea.value(0).trimmed().toUpper();
    lineButton(QStringLiteral("BtnDeleteLine"))->setEnabled(i > 0);
    lineButton(QStringLiteral("BtnDuplicateLine"))->setEnabled(i > 0);
    lineButton(QStringLiteral("BtnUp"))->setEnabled(i > 1);
    lineButton(QStringLiteral("BtnDown"))->setEnabled(i > 0 && i < count - 1);
    lineButton(QStringLiteral("BtnColor"))->setEnabled(kind == QLatin1String("C") || kind == QLatin1String("F"));
}

void TDlgVectorRendersEdit::fillValueSliders()
{
    const bool arc = Linea.value(0).trimmed().toUpper() == QLatin1String("A");
    m_filling = true;
    for (int n = 1; n <= 5; ++n) {
        QSlider* s = SbrValor[n - 1];
        s->setRange(n >= 4 && arc ? -1000 : 0, 1000);
        s->setValue(fieldValue(Linea, n));
    }
    SbrValor[4]->setVisible(arc);
    LbValor[4]->setVisible(arc);
    m_filling = false;
    PnlValores->show();
    // The sliders hold their ranges: a value beyond them is written as the slider shows it.
    for (int n = 1; n <= (arc ? 5 : 4); ++n)
        SetSliderPosition(n, SbrValor[n - 1]->value());
}

void TDlgVectorRendersEdit::SetSliderPosition(int n, int position)
{
    QSlider* s = SbrValor.at(n - 1);
    if (s->value() != position) {
        m_filling = true;
        s->setValue(position);
        m_filling = false;
        position = s->value();
    }
    const bool arc = Linea.value(0).trimmed().toUpper() == QLatin1String("A");
    static const char* const lineNames[] = {"x1 = ", "y1 = ", "x2 = ", "y2 = ", ""};
    static const char* const arcNames[] = {"x1 = ", "y1 = ", "radio = ", "inicio = ", "final = "};
    LbValor[n - 1]->setText(QString::fromLatin1(arc ? arcNames[n - 1] : lineNames[n - 1]) + QString::number(position));
    if (IxLinea < 0 || Linea.isEmpty())
        return;
    const QString text = QString::number(position);
    if (Linea.value(n) == text)
        return;
    while (Linea.size() <= n)
        Linea.append(QString());
    Linea[n] = text;
    commitLinea();
}

void TDlgVectorRendersEdit::commitLinea()
{
    if (IxLinea < 0 || IxLinea >= MacrosDelIconoActual.size())
        return;
    const QString text = Linea.join(u':');
    if (text == MacrosDelIconoActual.at(IxLinea))
        return;
    MacrosDelIconoActual[IxLinea] = text;
    if (QListWidgetItem* item = TxtMacro->item(IxLinea))
        item->setText(text);
    // The value sliders follow a handle that moved the line.
    if (PnlValores->isVisibleTo(this)) {
        m_filling = true;
        const bool arc = Linea.value(0).trimmed().toUpper() == QLatin1String("A");
        static const char* const lineNames[] = {"x1 = ", "y1 = ", "x2 = ", "y2 = ", ""};
        static const char* const arcNames[] = {"x1 = ", "y1 = ", "radio = ", "inicio = ", "final = "};
        for (int n = 1; n <= 5; ++n) {
            SbrValor[n - 1]->setValue(fieldValue(Linea, n));
            LbValor[n - 1]->setText(QString::fromLatin1(arc ? arcNames[n - 1] : lineNames[n - 1])
                                    + QString::number(SbrValor[n - 1]->value()));
        }
        m_filling = false;
    }
    AplicaCambios(false);
}

void TDlgVectorRendersEdit::AplicaCambios(bool fromList)
{
    HayCambios = true;
    if (fromList) {
        MacrosDelIconoActual.clear();
        for (int i = 0; i < TxtMacro->count(); ++i)
            MacrosDelIconoActual << TxtMacro->item(i)->text();
    }
    m_renders.SetIcono(IxIcono, MacrosDelIconoActual.join(u'|'));
    RepaintViews();
    m_renders.LiberaRenders();
    repaintSelectedThumbnail();
}

void TDlgVectorRendersEdit::rewriteEntryAndReload(int currentRow)
{
    AplicaCambios(false);
    loadListFromEntry();
    SetCurrentLine(std::clamp(currentRow, -1, int(TxtMacro->count()) - 1));
}

void TDlgVectorRendersEdit::BtnEditLineClick(LineCommand command)
{
    if (IxIcono < 0)
        return;
    const int i = IxLinea;
    auto* rng = QRandomGenerator::global();
    switch (command) {
    case LineCommand::Add: {
        const int choice = askPopup(QStringLiteral("C=Color|L=Linea|R=Rectangulo|A=Arco|P=Poligono|F=Fill Color"));
        QString line;
        switch (choice) {
        case 1: line = QStringLiteral("C:Blue"); break;
        case 2:
        case 3:
            line = QString(choice == 2 ? u'L' : u'R') + u':';
            for (int v : {rng->bounded(100, 200), rng->bounded(100, 200), rng->bounded(800, 900), rng->bounded(800, 900)})
                line += QString::number(v) + u':';
            break;
        case 4:
            line = QStringLiteral("A:%1:%2:200:250:750").arg(rng->bounded(200, 800)).arg(rng->bounded(200, 800));
            break;
        case 5: line = QStringLiteral("P:"); break;
        case 6: line = QStringLiteral("F:Red"); break;
        default: return;
        }
        MacrosDelIconoActual.append(line);
        rewriteEntryAndReload(int(MacrosDelIconoActual.size()) - 1);
        if (choice == 1 || choice == 6)
            BtnEditLineClick(LineCommand::Colour);
        return;
    }
    case LineCommand::Delete:
        if (i <= 0 || i >= MacrosDelIconoActual.size())
            return;
        MacrosDelIconoActual.removeAt(i);
        rewriteEntryAndReload(i);
        return;
    case LineCommand::Duplicate:
        if (i <= 0 || i >= MacrosDelIconoActual.size())
            return;
        MacrosDelIconoActual.insert(i + 1, MacrosDelIconoActual.at(i));
        rewriteEntryAndReload(i + 1);
        return;
    case LineCommand::Up:
        if (i <= 1 || i >= MacrosDelIconoActual.size())
            return;
        MacrosDelIconoActual.swapItemsAt(i, i - 1);
        rewriteEntryAndReload(i - 1);
        return;
    case LineCommand::Down:
        if (i <= 0 || i >= MacrosDelIconoActual.size() - 1)
            return;
        MacrosDelIconoActual.swapItemsAt(i, i + 1);
        rewriteEntryAndReload(i + 1);
        return;
    case LineCommand::Colour: {
        const QString kind = Linea.value(0).trimmed().toUpper();
        if (kind != QLatin1String("C") && kind != QLatin1String("F"))
            return;
        QList<QColor> custom;
        for (const QString& c : libraryColours())
            custom << ColorToQColor(TDlgVectorRenders::ColorDeTexto(c));
        QColor colour = Qt::black;
        try {
            const TColor c = TDlgVectorRenders::ColorDeTexto(Linea.value(1));
            if (c != Colors::clNone)
                colour = ColorToQColor(c);
        } catch (const Q11Error&) {
        }
        if (!askColour(custom, colour))
            return;
        MacrosDelIconoActual[i] = ColourLine(kind, QColorToColor(colour));
        rewriteEntryAndReload(i);
        return;
    }
    }
}

QStringList TDlgVectorRendersEdit::libraryColours() const
{
    QStringList texts;
    QList<TColor> seen;
    for (const QString& entry : m_renders.ListaDeIconos())
        for (const QString& item : entry.split(u'|')) {
            if (!item.startsWith(QLatin1String("C:")))
                continue;
            const QString text = item.section(u':', 1, 1);
            try {
                const TColor c = TDlgVectorRenders::ColorDeTexto(text);
                if (c == Colors::clNone || seen.contains(c))
                    continue;
                seen << c;
                texts << text;
            } catch (const Q11Error&) {
            }
        }
    return texts;
}

void TDlgVectorRendersEdit::fillPalette()
{
    const QStringList colours = libraryColours();
    for (int s = 0; s < m_swatches.size(); ++s) {
        m_swatches[s]->colour =
            s < colours.size() ? ColorToQColor(TDlgVectorRenders::ColorDeTexto(colours.at(s))) : QColor(Qt::white);
        m_swatches[s]->update();
    }
}

void TDlgVectorRendersEdit::fillPolygonPanel()
{
    m_filling = true;
    for (int r : selectedRows()) {
        const QStringList f = TxtMacro->item(r)->text().split(u':');
        if (f.value(0).trimmed().toUpper() != QLatin1String("P"))
            continue;
        CbxLineasIndependientes->setChecked(f.value(1) == QLatin1String("1"));
        TxtGrosorDeLinea->setText(f.value(2));
    }
    m_filling = false;
}

void TDlgVectorRendersEdit::SetLineasIndependientes(bool on)
{
    m_filling = true;
    CbxLineasIndependientes->setChecked(on);
    m_filling = false;
    for (int r : selectedRows())
        TxtMacro->item(r)->setText(PolygonIndependent(TxtMacro->item(r)->text(), on));
    if (IxLinea >= 0)
        Linea = TxtMacro->item(IxLinea)->text().split(u':');
    AplicaCambios(true);
}

void TDlgVectorRendersEdit::SetGrosorDeLinea(const QString& width)
{
    if (TxtGrosorDeLinea->text() != width) {
        m_filling = true;
        TxtGrosorDeLinea->setText(width);
        m_filling = false;
    }
    for (int r : selectedRows())
        TxtMacro->item(r)->setText(PolygonWidth(TxtMacro->item(r)->text(), width));
    if (IxLinea >= 0)
        Linea = TxtMacro->item(IxLinea)->text().split(u':');
    AplicaCambios(true);
}

void TDlgVectorRendersEdit::MoveAll(MoveCommand command, bool shift)
{
    if (IxIcono < 0)
        return;
    const int step = shift ? 10 : 1;
    int dx = 0;
    int dy = 0;
    double factor = 1.0;
    switch (command) {
    case MoveCommand::ZoomOut: factor = shift ? 0.9 : 0.99; break;
    case MoveCommand::ZoomIn: factor = shift ? 1.1 : 1.01; break;
    case MoveCommand::Left: dx = -step; break;
    case MoveCommand::Right: dx = step; break;
    case MoveCommand::Up: dy = -step; break;
    case MoveCommand::Down: dy = step; break;
    }
    MacrosDelIconoActual = MoveLines(MacrosDelIconoActual, dx, dy, factor);
    AplicaCambios(false);
    m_filling = true;
    for (int r = 0; r < TxtMacro->count() && r < MacrosDelIconoActual.size(); ++r)
        TxtMacro->item(r)->setText(MacrosDelIconoActual.at(r));
    m_filling = false;
    if (IxLinea >= 0)
        Linea = MacrosDelIconoActual.value(IxLinea).split(u':');
    RepaintViews();
}

void TDlgVectorRendersEdit::BtnCopyClick()
{
    QStringList lines;
    for (int r : selectedRows())
        lines << TxtMacro->item(r)->text();
    QGuiApplication::clipboard()->setText(ClipboardText(lines));
}

void TDlgVectorRendersEdit::BtnCutClick()
{
    if (IxIcono < 0)
        return;
    BtnCopyClick();
    const QList<int> rows = selectedRows();
    // The name line stays: without it the icon could no longer be found.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (*it > 0)
            delete TxtMacro->takeItem(*it);
    AplicaCambios(true);
    SetCurrentLine(-1);
}

void TDlgVectorRendersEdit::BtnPasteClick(bool insert)
{
    if (IxIcono < 0)
        return;
    const QStringList lines = ClipboardLines(QGuiApplication::clipboard()->text());
    const int current = TxtMacro->currentRow();
    // Nothing goes before the name line.
    int at = insert ? std::max(current, 1) : std::max(current + 1, 1);
    at = std::min(at, int(TxtMacro->count()));
    m_filling = true;
    for (const QString& line : lines)
        TxtMacro->insertItem(at++, line);
    m_filling = false;
    AplicaCambios(true);
    SetCurrentLine(-1);
}

void TDlgVectorRendersEdit::BtnMuteClick()
{
    if (IxIcono < 0)
        return;
    for (int r : selectedRows()) {
        const QString key = MuteKey(CurrentMacroName, TxtMacro->item(r)->text());
        if (m_renders.MuteList.contains(key))
            m_renders.MuteList.remove(key);
        else
            m_renders.MuteList.insert(key);
    }
    TxtMacro->viewport()->update();
    AplicaCambios(true);
}

void TDlgVectorRendersEdit::BtnEditIconClick(IconCommand command)
{
    const int count = int(m_renders.ListaDeIconos().size());
    if (command == IconCommand::Delete) {
        if (!LastIconLibClick || IxIcono < 0)
            throw AppError(QStringLiteral("E134: Select icon First."));
        const int answer = askChoice(QStringLiteral("ELIMINAR ICONO"),
                                     QStringLiteral("Se procede a la eliminación del icono ") + CurrentMacroName.toUpper()
                                         + QStringLiteral("\r\n\r\n¿Esta Seguro?"),
                                     QStringLiteral("Sí|No"), 2);
        if (answer != 1)
            return;
        HayCambios = true;
        const int removed = IxIcono;
        m_renders.DeleteIcono(removed);
        m_renders.LiberaRenders();
        IxIcono = -1;
        ReconstruyeBiblioteca();
        SelectIcon(std::min(removed, int(m_renders.ListaDeIconos().size()) - 1));
        return;
    }
    if (command != IconCommand::Add && !LastIconLibClick)
        throw AppError(QStringLiteral("E134: Select icon First."));
    const QString selected = LastIconLibClick ? LastIconLibClick->HelpKeyword : QString();
    QString name;
    switch (command) {
    case IconCommand::Add: name = QStringLiteral("Icono_%1").arg(count + 1); break;
    case IconCommand::Duplicate: name = selected + QStringLiteral("_%1").arg(count + 1); break;
    default: name = selected; break;
    }
    if (!askName(QStringLiteral("Nombre del Icono"), name))
        return;
    name = name.trimmed().replace(u' ', u'_');
    if (name.isEmpty())
        return;
    if (m_renders.BuscaIcono(name) >= 0)
        throw AppError(QStringLiteral("E139: Ya existe este nombre"));
    QStringList items = (command == IconCommand::Add ? m_renders.DefaultIconMacro
                                                     : m_renders.ListaDeIconos().value(LastIconLibClick->Tag))
                            .split(u'|');
    items[0] = QStringLiteral("N:") + name;
    const QString entry = items.join(u'|');
    int target;
    if (command == IconCommand::Rename) {
        target = IxIcono;
        m_renders.SetIcono(target, entry);
    } else {
        m_renders.AddIcono(entry);
        target = int(m_renders.ListaDeIconos().size()) - 1;
    }
    m_renders.LiberaRenders();
    ReconstruyeBiblioteca();
    HayCambios = true;
    SelectIcon(target);
}

// ----------------------------------------------------------------- drawing

void TDlgVectorRendersEdit::renderInto(QImage& image, const QSize& size, bool editCanvas)
{
    if (size.width() <= 0 || size.height() <= 0 || IxIcono < 0) {
        image = QImage();
        return;
    }
    ImageCanvas canvas(size);
    TDlgVectorRenders::Background background = TDlgVectorRenders::Background::Checkerboard;
    const int side = std::min(size.width(), size.height());
    if (editCanvas) {
        if (CbxVisibleCalco->isChecked() && !m_calco.isNull()) {
            canvas.clear(Qt::white);
            background = TDlgVectorRenders::Background::Keep;
            const double zoom = SbrCalcoZoom->value() / 100.0;
            canvas.save();
            canvas.setOpacity(SbrCalcoAlpha->value() / 255.0);
            canvas.drawImage(QRectF(SbrCalcoOffsetX->value(), SbrCalcoOffsetY->value(),
                                    double(RoundHalfEvenInt(m_calco.width() * zoom)),
                                    double(RoundHalfEvenInt(m_calco.height() * zoom))),
                             m_calco);
            canvas.restore();
        }
        Factor = side;
    }
    const bool mirror = CurrentMacroName.startsWith(QLatin1String("Sim_"), Qt::CaseInsensitive);
    m_renders.RenderMacro(canvas, m_renders.ListaDeIconos().value(IxIcono), side, side, false, mirror, background);
    if (editCanvas && BtnGrid->isChecked()) {
        const QPen guide(QColor(0, 0, 0, 0x3E), 1);
        for (int units : {200, 800}) {
            const int px = toPixels(units, Factor);
            canvas.drawLine(QPointF(px + 0.5, 0), QPointF(px + 0.5, size.height()), guide);
            canvas.drawLine(QPointF(0, px + 0.5), QPointF(size.width(), px + 0.5), guide);
        }
    }
    image = canvas.takeImage();
}

void TDlgVectorRendersEdit::RepaintViews()
{
    if (!ImaEdit)
        return;
    renderInto(m_canvasImage, ImaEdit->size(), true);
    for (int i = 0; i < 6; ++i)
        renderInto(m_previewImages[i], QSize(kPreviewSizes[i], kPreviewSizes[i]), false);
    placeHandles();
    ImaEdit->update();
    for (Preview* p : m_previews)
        p->update();
}

void TDlgVectorRendersEdit::paintCanvas(QPainter& painter)
{
    if (!m_canvasImage.isNull())
        painter.drawImage(0, 0, m_canvasImage);
    else
        painter.fillRect(ImaEdit->rect(), palette().color(QPalette::Window));
}

void TDlgVectorRendersEdit::placeHandles()
{
    for (Handle* h : m_handles)
        h->hide();
    if (IxLinea < 0 || Linea.isEmpty() || Linea.join(u':').isEmpty())
        return;
    const QString kind = Linea.value(0).trimmed().toUpper();
    auto place = [this](int n, double ux, double uy) {
        Handle* h = m_handles[n - 1];
        h->move(int(RoundHalfEvenInt(ux / 1000.0 * Factor)) - kHandleSize / 2,
                int(RoundHalfEvenInt(uy / 1000.0 * Factor)) - kHandleSize / 2);
        h->show();
        h->update();
    };
    if (kind == QLatin1String("L") || kind == QLatin1String("R")) {
        place(1, fieldValue(Linea, 1), fieldValue(Linea, 2));
        place(2, fieldValue(Linea, 3), fieldValue(Linea, 4));
    } else if (kind == QLatin1String("A")) {
        const QPointF centre(fieldValue(Linea, 1), fieldValue(Linea, 2));
        const float r = float(fieldValue(Linea, 3));
        const int start = fieldValue(Linea, 4);
        const int end = fieldValue(Linea, 5);
        place(1, centre.x(), centre.y());
        QPointF p;
        PointOnCircleF(centre, p, r, float((start + end) / 2) / 1000.0f);
        place(2, p.x(), p.y());
        PointOnCircleF(centre, p, r, float(start) / 1000.0f);
        place(3, p.x(), p.y());
        PointOnCircleF(centre, p, r, float(end) / 1000.0f);
        place(4, p.x(), p.y());
    }
}

void TDlgVectorRendersEdit::handlePressed(int n)
{
    m_dragHandle = n;
}

void TDlgVectorRendersEdit::DragHandleTo(int n, const QPoint& canvasPixel)
{
    if (m_pintando || IxLinea < 0 || Linea.isEmpty())
        return;
    m_pintando = true;
    m_dragHandle = n;
    m_handles[n - 1]->move(canvasPixel - QPoint(kHandleSize / 2, kHandleSize / 2));
    const int ux = toUnits(canvasPixel.x(), Factor);
    const int uy = toUnits(canvasPixel.y(), Factor);
    const QString kind = Linea.value(0).trimmed().toUpper();
    auto set = [this](int i, int v) {
        while (Linea.size() <= i)
            Linea.append(QString());
        Linea[i] = QString::number(v);
    };
    if (kind == QLatin1String("A")) {
        if (n == 1) {
            set(1, ux);
            set(2, uy);
        } else if (n == 2) {
            // The radius follows the handle's distance from the centre.
            const double r = std::hypot(ux - fieldValue(Linea, 1), uy - fieldValue(Linea, 2));
            set(3, int(RoundHalfEvenInt(r)));
        }
    } else if (kind == QLatin1String("L") || kind == QLatin1String("R")) {
        if (n == 1) {
            set(1, ux);
            set(2, uy);
        } else if (n == 2) {
            set(3, ux);
            set(4, uy);
        }
    }
    m_pintando = false;
}

void TDlgVectorRendersEdit::ReleaseHandle()
{
    m_dragHandle = 0;
    if (IxLinea >= 0 && IxLinea < MacrosDelIconoActual.size() && Linea.join(u':') == MacrosDelIconoActual.at(IxLinea))
        placeHandles(); // nothing changed: the handle goes back to its point
    else
        commitLinea();
}

// ----------------------------------------------------------------- tracing

void TDlgVectorRendersEdit::CargaCalco(const QString& fileName)
{
    QImage image;
    if (!image.load(fileName))
        throw AppError(QStringLiteral("No se puede cargar la imagen \"%1\".").arg(fileName));
    m_calco = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_calcoFile = fileName;
    LbCalco->setText(LbCalco->fontMetrics().elidedText(fileName, Qt::ElideMiddle, 290));
    LbCalco->setToolTip(fileName);
    RepaintViews();
    Ini->WriteString(kSection, QStringLiteral("LastCalcoFile"), fileName);
}

void TDlgVectorRendersEdit::BtnPasteCalcoClick()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasImage())
        throw AppError(QStringLiteral("Not image in CLipboard!!"));
    if (!LastIconLibClick)
        throw AppError(QStringLiteral("E134: Select icon First."));
    const QString folder = QFileInfo(Ini->fileName()).absolutePath() + QStringLiteral("/DlgVectorRenders_PastedImages");
    QDir().mkpath(folder);
    const QString file = folder + u'/' + CurrentMacroName + QStringLiteral(".JPG");
    if (mime->hasFormat(QStringLiteral("image/jpeg"))) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(mime->data(QStringLiteral("image/jpeg"))) < 0)
            throw AppError(QStringLiteral("No se pudo escribir ") + file);
    } else {
        SaveBitmapAsJpeg(qvariant_cast<QImage>(mime->imageData()), file);
    }
    CargaCalco(file);
    CbxVisibleCalco->setChecked(true);
}

void TDlgVectorRendersEdit::BtnResetCalcoClick()
{
    SbrCalcoZoom->setValue(100);
    SbrCalcoOffsetX->setValue(0);
    SbrCalcoOffsetY->setValue(0);
}

void TDlgVectorRendersEdit::SetCalcoVisible(bool on)
{
    CbxVisibleCalco->setChecked(on);
}

void TDlgVectorRendersEdit::SetCalco(int zoom, int offsetX, int offsetY, int alpha)
{
    SbrCalcoZoom->setValue(zoom);
    SbrCalcoOffsetX->setValue(offsetX);
    SbrCalcoOffsetY->setValue(offsetY);
    SbrCalcoAlpha->setValue(alpha);
}

void TDlgVectorRendersEdit::ToggleCalcoPanel()
{
    if (PnlCalco->isVisible()) {
        PnlCalco->hide();
        return;
    }
    const QPoint corner = BtnCalco->mapTo(this, QPoint(BtnCalco->width(), BtnCalco->height()));
    PnlCalco->adjustSize();
    PnlCalco->move(std::max(0, corner.x() - 10), std::max(0, corner.y() - 10));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    BtnPasteCalco->setEnabled(mime && mime->hasImage());
    PnlCalco->raise();
    PnlCalco->show();
}

void TDlgVectorRendersEdit::ToggleMovePanel()
{
    if (PnlMove->isVisible()) {
        PnlMove->hide();
        return;
    }
    const QPoint b = BtnMove->mapTo(this, QPoint(0, BtnMove->height()));
    PnlMove->adjustSize();
    PnlMove->move(std::max(0, b.x() - 10 - PnlMove->width()), std::max(0, b.y() - 10));
    PnlMove->raise();
    PnlMove->show();
}

// --------------------------------------------------------------- write-back

void TDlgVectorRendersEdit::GuardaBiblioteca()
{
    WriteIconFile(PathFileOfIconList, m_renders.ListaDeIconos());
    HayCambios = false;
}

#endif
