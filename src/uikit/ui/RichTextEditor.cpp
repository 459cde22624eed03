#include "uikit/ui/RichTextEditor.h"

#include "core/Errors.h"
#include "core/ui/DialogSupport.h"
#include "platform/text/AnsiCodec.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
const QList<int> Sizes = {8, 9, 10, 12, 14, 16, 18, 20, 22, 24};
} // namespace

const QList<QColor>& TRichTextEditor::GridColours()
{
    static const QList<QColor> colours = {
        QColor(0, 0, 0),     QColor(128, 0, 0),   QColor(0, 128, 0), QColor(128, 128, 0),
        QColor(0, 0, 128),   QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
        QColor(192, 192, 192), QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0),
        QColor(0, 0, 255),   QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255),
    };
    return colours;
}

TRichTextEditor::TRichTextEditor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RichTextEditor"));
    Tra = [](const QString& s) { return DlgTra(s); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    column->addLayout(bar);
    const auto add = [&](const char* name, const QString& icon, const QString& hint) {
        auto* b = new PaintedImageButton(QString::fromLatin1(name), this);
        b->IconName = icon;
        b->SetHint(hint);
        b->setFixedSize(32, 32);
        bar->addWidget(b);
        connect(b, &PaintedImageButton::clicked, this, [this, b] { BtnClick(b); });
        return b;
    };
    BtnVrIcoBold = add("BtnVrIcoBold", QStringLiteral("RTF_BOLD"), QString());
    BtnVrIcoItalic = add("BtnVrIcoItalic", QStringLiteral("RTF_ITA"), QString());
    BtnVrIcoSub = add("BtnVrIcoSub", QStringLiteral("RTF_SUB"), QString());
    BtnVrIcoTac = add("BtnVrIcoTac", QStringLiteral("RTF_TAC"), QString());
    BtnVrIcoColor = add("BtnVrIcoColor", QStringLiteral("Paleta"), QString());
    BtnIcoFont = add("BtnIcoFont", QString(), QStringLiteral("Fuente: |abc"));
    BtnIcoFont->setFixedSize(160, 32);
    BtnIcoTam = add("BtnIcoTam", QString(), QStringLiteral("10"));
    BtnVrIcoLeft = add("BtnVrIcoLeft", QStringLiteral("RTF_IZQ"), QString());
    BtnVrIcoCenter = add("BtnVrIcoCenter", QStringLiteral("RTF_CEN"), QString());
    BtnVrIcoRight = add("BtnVrIcoRight", QStringLiteral("RTF_DER"), QString());
    bar->addStretch(1);

    ColorGrid1 = new QWidget(this);
    ColorGrid1->setObjectName(QStringLiteral("ColorGrid1"));
    auto* grid = new QGridLayout(ColorGrid1);
    grid->setSpacing(1);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < GridColours().size(); ++i) {
        const QColor c = GridColours()[i];
        auto* cell = new QPushButton(ColorGrid1);
        cell->setObjectName(QStringLiteral("ColorGrid1_") + QString::number(i));
        cell->setFixedSize(18, 18);
        cell->setFlat(true);
        cell->setAutoFillBackground(true);
        cell->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(c.name()));
        cell->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(cell, i / 8, i % 8);
        connect(cell, &QPushButton::clicked, this, [this, c] { ColorGridChoose(c); });
    }
    ColorGrid1->hide();
    column->addWidget(ColorGrid1, 0, Qt::AlignLeft);

    Notas = new QTextEdit(this);
    Notas->setObjectName(QStringLiteral("Notas"));
    Notas->setAcceptRichText(true);
    Notas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Notas->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont base(QStringLiteral("Arial"));
    base.setPointSize(10);
    Notas->document()->setDefaultFont(base);
    column->addWidget(Notas, 1);
    connect(Notas, &QTextEdit::textChanged, this, [this] { NotasChange(); });
    connect(Notas, &QTextEdit::cursorPositionChanged, this, [this] { NotasChange(); });
    connect(Notas, &QTextEdit::customContextMenuRequested, this, [this](const QPoint& p) { NotasMouseDown(p); });

    ChooseMenu = [this](const QString& title, const QStringList& items, const QString& enables) {
        TDlgMenu* menu = DlgMenu();
        menu->ResetMenu();
        const QStringList flags = enables.split(u'|');
        const QStringList shortcuts = {QStringLiteral("Ctrl+X"), QStringLiteral("Ctrl+C"), QStringLiteral("Ctrl+V")};
        const bool context = title.isEmpty();
        for (qsizetype i = 0; i < items.size(); ++i)
            menu->AddMenu(items[i], flags.value(i) != QStringLiteral("F"), QString(),
                          context ? shortcuts.value(i) : QString());
        // The sizes beside their button; the fonts and the context menu at the mouse.
        if (title == Tra(QStringLiteral("Tamaño")))
            menu->ColocaSegunControl(BtnIcoTam, TAlign::alRight);
        else
            menu->ColocaSegunRaton();
        return menu->ExecuteListas(this);
    };
    ChooseTemplate = [](bool) { return QString(); };
    TemplateExists = [] { return false; };
}

void TRichTextEditor::Translate()
{
    BtnVrIcoBold->setToolTip(Tra(QStringLiteral("Negrita")));
    BtnVrIcoItalic->setToolTip(Tra(QStringLiteral("Cursiva")));
    BtnVrIcoSub->setToolTip(Tra(QStringLiteral("Subrayado")));
    BtnVrIcoTac->setToolTip(Tra(QStringLiteral("Tachado")));
    BtnVrIcoColor->setToolTip(Tra(QStringLiteral("Color")));
}

void TRichTextEditor::applyFormat(const QTextCharFormat& change)
{
    QTextCursor c = Notas->textCursor();
    c.mergeCharFormat(change);
    Notas->mergeCurrentCharFormat(change);
    NotasChange();
}

void TRichTextEditor::setAlignment(Qt::Alignment a)
{
    Notas->setAlignment(a);
    NotasChange();
}

void TRichTextEditor::BtnClick(PaintedImageButton* b)
{
    BtnVrIcoColor->BtnState = BtnTag::AtRest;
    BtnVrIcoColor->RepaintButton();
    if (b != BtnVrIcoColor)
        ColorGrid1->hide();
    if (b == BtnIcoTam) {
        QStringList items;
        for (int s : Sizes)
            items << QString::number(s);
        const int k = ChooseMenu(Tra(QStringLiteral("Tamaño")), items, QString());
        if (k >= 1 && k <= Sizes.size()) {
            QTextCharFormat f;
            f.setFontPointSize(Sizes[k - 1]);
            applyFormat(f);
        }
    } else if (b == BtnIcoFont) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QStringList families = QFontDatabase::families();
        QApplication::restoreOverrideCursor();
        const int k = ChooseMenu(Tra(QStringLiteral("Fuentes")), families, QString());
        if (k >= 1 && k <= families.size()) {
            QTextCharFormat f;
            f.setFontFamilies({families[k - 1]});
            applyFormat(f);
        }
    } else if (b == BtnVrIcoColor) {
        ColorGrid1->show();
        ColorGrid1->raise();
    } else if (b == BtnVrIcoBold || b == BtnVrIcoItalic || b == BtnVrIcoSub || b == BtnVrIcoTac) {
        const RichTextEditing::Style style = b == BtnVrIcoBold     ? RichTextEditing::Style::Bold
                                          : b == BtnVrIcoItalic ? RichTextEditing::Style::Italic
                                          : b == BtnVrIcoSub    ? RichTextEditing::Style::Underline
                                                                : RichTextEditing::Style::Strike;
        QTextCursor c = Notas->textCursor();
        if (c.hasSelection()) {
            RichTextEditing::ToggleStyle(c, style);
        } else {
            // No selection: the style of what is typed next.
            const QTextCharFormat now = Notas->currentCharFormat();
            QTextCharFormat change;
            switch (style) {
            case RichTextEditing::Style::Bold:
                change.setFontWeight(now.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
                break;
            case RichTextEditing::Style::Italic: change.setFontItalic(!now.fontItalic()); break;
            case RichTextEditing::Style::Underline: change.setFontUnderline(!now.fontUnderline()); break;
            case RichTextEditing::Style::Strike: change.setFontStrikeOut(!now.fontStrikeOut()); break;
            }
            Notas->mergeCurrentCharFormat(change);
        }
        NotasChange();
    } else if (b == BtnVrIcoLeft) {
        setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    } else if (b == BtnVrIcoCenter) {
        setAlignment(Qt::AlignHCenter);
    } else if (b == BtnVrIcoRight) {
        setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    }
    Notas->setFocus();
}

void TRichTextEditor::ColorGridChoose(const QColor& colour)
{
    QTextCharFormat f;
    f.setForeground(colour);
    ColorGrid1->hide();
    applyFormat(f);
}

void TRichTextEditor::repaintIfChanged(PaintedImageButton* b, bool pressed)
{
    const int want = pressed ? BtnTag::Pressed : BtnTag::AtRest;
    b->StaysPressed = pressed;
    if (b->BtnState == want && m_haveShown)
        return;
    b->BtnState = want;
    b->RepaintButton();
}

void TRichTextEditor::NotasChange()
{
    ColorGrid1->hide();
    if (BtnVrIcoColor->BtnState == BtnTag::Pressed) {
        BtnVrIcoColor->BtnState = BtnTag::AtRest;
        BtnVrIcoColor->RepaintButton();
    }
    const QFont base = Notas->document()->defaultFont();
    const RichTextEditing::ToolbarState s =
        RichTextEditing::StateOf(Notas->currentCharFormat(), Notas->alignment(), base.family(), base.pointSizeF(),
                              Tra(QStringLiteral("Fuente")));
    if (!m_haveShown || s.sizeHint != m_shown.sizeHint)
        BtnIcoTam->SetHint(s.sizeHint);
    if (!m_haveShown || s.fontHint != m_shown.fontHint)
        BtnIcoFont->SetHint(s.fontHint);
    repaintIfChanged(BtnVrIcoBold, s.bold);
    repaintIfChanged(BtnVrIcoItalic, s.italic);
    repaintIfChanged(BtnVrIcoSub, s.underline);
    repaintIfChanged(BtnVrIcoTac, s.strike);
    repaintIfChanged(BtnVrIcoLeft, s.left);
    repaintIfChanged(BtnVrIcoCenter, s.center);
    repaintIfChanged(BtnVrIcoRight, s.right);
    m_shown = s;
    m_haveShown = true;
}

QString TRichTextEditor::MenuEnables() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const bool clipText = mime && mime->hasText() && !mime->text().isEmpty();
    const bool templates = TemplateExists && TemplateExists();
    return RichTextEditing::MenuEnables(Notas->textCursor().hasSelection(), clipText, templates);
}

void TRichTextEditor::NotasMouseDown(const QPoint& at)
{
    (void)at;
    const QStringList items = {Tra(QStringLiteral("Cortar")),
                               Tra(QStringLiteral("Copiar")),
                               Tra(QStringLiteral("Pegar")),
                               QStringLiteral("-"),
                               Tra(QStringLiteral("Guardar selección como plantilla...")),
                               Tra(QStringLiteral("Cargar plantilla..."))};
    const QString enables = MenuEnables();
    const int k = ChooseMenu(QString(), items, enables);
    if (k < 1 || enables.split(u'|').value(k - 1) == QStringLiteral("F"))
        return;
    MenuAction(k);
}

void TRichTextEditor::MenuAction(int item)
{
    QTextCursor c = Notas->textCursor();
    QClipboard* clip = QGuiApplication::clipboard();
    // The selection's plain text, with paragraph and line separators as line breaks.
    QString selected = c.selectedText();
    selected.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n")).replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    switch (item) {
    case 1:
        if (c.hasSelection()) {
            clip->setText(selected);
            c.removeSelectedText();
        }
        break;
    case 2:
        if (c.hasSelection())
            clip->setText(selected);
        break;
    case 3: c.insertText(clip->text()); break;
    case 5: {
        if (!c.hasSelection())
            return;
        const QString path = ChooseTemplate ? ChooseTemplate(true) : QString();
        if (path.isEmpty())
            return;
        QFile f(path);
        QDir().mkpath(QFileInfo(path).path());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppError(Tra(QStringLiteral("No se pudo guardar la plantilla.")) + QStringLiteral(" ") + path);
        f.write(UnicodeToAnsi(selected));
        f.close();
        if (TemplateSaved)
            TemplateSaved(path);
        break;
    }
    case 6: {
        const QString path = ChooseTemplate ? ChooseTemplate(false) : QString();
        if (path.isEmpty())
            return;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        QString text = AnsiToUnicode(f.readAll());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Unformatted: the text takes the format at the caret.
        c.insertText(text);
        break;
    }
    default: break;
    }
    Notas->setTextCursor(c);
}
