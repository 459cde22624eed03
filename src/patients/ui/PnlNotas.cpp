#include "patients/ui/PnlNotas.h"

#include "core/Errors.h"
#include "core/ui/DialogSupport.h"
#include "core/ui/MessageDlgChoice.h"
#include "platform/text/AnsiCodec.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "shell/ui/UnitFrmMDI.h"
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

const QList<QColor>& TPnlNotas::GridColours()
{
    static const QList<QColor> colours = {
        QColor(0, 0, 0),     QColor(128, 0, 0),   QColor(0, 128, 0), QColor(128, 128, 0),
        QColor(0, 0, 128),   QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
        QColor(192, 192, 192), QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0),
        QColor(0, 0, 255),   QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255),
    };
    return colours;
}

TPnlNotas::TPnlNotas(TDlgEditComun& editor) : m_editor(editor)
{
    setObjectName(QStringLiteral("PnlNotas"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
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
        menu->ColocaSegunRaton();
        return menu->ExecuteListas(this);
    };
    ChooseTemplate = [this](tMenuPlantilla mode) -> QString {
        auto* mdi = qobject_cast<TFrmMDI*>(DlgMainWindow());
        if (!mdi || !mdi->Choices) {
            SharedChoiceMenus own(m_editor.Context(), this);
            return own.MenuPlantilla(QStringLiteral("Plantilla Texto"), TemplateFilter(), mode, Notas);
        }
        return mdi->Choices->MenuPlantilla(QStringLiteral("Plantilla Texto"), TemplateFilter(), mode, Notas);
    };
}

QString TPnlNotas::patientId() const
{
    const qint64 current = m_editor.Context().facade().IdPacienteActual();
    if (m_editor.sID != QStringLiteral("0") && !m_editor.sID.isEmpty())
        return m_editor.sID;
    return QString::number(current);
}

QString TPnlNotas::TemplateFilter() const
{
    return QDir(m_editor.Context().dataRoot()).filePath(QStringLiteral("Recursos/*.PDT"));
}

void TPnlNotas::Load(TDlgEditComun& editor)
{
    BtnVrIcoBold->setToolTip(editor.Tra(QStringLiteral("Negrita")));
    BtnVrIcoItalic->setToolTip(editor.Tra(QStringLiteral("Cursiva")));
    BtnVrIcoSub->setToolTip(editor.Tra(QStringLiteral("Subrayado")));
    BtnVrIcoTac->setToolTip(editor.Tra(QStringLiteral("Tachado")));
    BtnVrIcoColor->setToolTip(editor.Tra(QStringLiteral("Color")));
    Notas->moveCursor(QTextCursor::Start);
    Notas->clear();
    QTextDocument& doc = *Notas->document();
    if (DataFolderFilesHook* files = editor.Context().moduleHooks().dataFolderFiles) {
        try {
            PatientNotes::Read(*files, patientId(), editor.EditandoNotasPrivadas, doc);
        } catch (const Q11Error&) {
            // A file that cannot be read leaves the notes empty; saving
            // replaces it.
            doc.clear();
        }
    }
    QFont base(QStringLiteral("Arial"));
    base.setPointSize(10);
    doc.setDefaultFont(base);
    const QString heading =
        PatientNotes::Heading(editor.Now(), [&editor](const QString& t) { return editor.Tra(t); });
    const int caret = PatientNotes::AddDailyHeading(doc, heading);
    QTextCursor c(&doc);
    c.setPosition(caret >= 0 ? caret : 0);
    Notas->setTextCursor(c);
    doc.setModified(false);
    m_haveShown = false;
    NotasChange();
}

void TPnlNotas::Store(TDlgEditComun& editor)
{
    DataFolderFilesHook* files = editor.Context().moduleHooks().dataFolderFiles;
    if (!files)
        throw AppError(editor.Tra(QStringLiteral("La carpeta de datos no está disponible.")));
    const QString id = patientId();
    PatientNotes::Write(*files, id, editor.EditandoNotasPrivadas, *Notas->document());
    // Owner-only: the scrambling is no protection against other users of
    // the computer.
    const QString path = QDir(editor.Context().dataRoot())
                             .filePath(QString(PatientNotes::FileName(id, editor.EditandoNotasPrivadas)).replace(u'\\', u'/'));
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (PatientFilePageHook* page = editor.Context().moduleHooks().filePage)
        page->relayout();
    // The card written back unchanged moves its change stamp, so that
    // synchronisation carries the notes along.
    RecordFacade& facade = editor.Context().facade();
    const QString card = facade.GetReg(id);
    if (!card.isEmpty())
        facade.PostReg(id, card, false);
}

void TPnlNotas::applyFormat(const QTextCharFormat& change)
{
    QTextCursor c = Notas->textCursor();
    c.mergeCharFormat(change);
    Notas->mergeCurrentCharFormat(change);
    NotasChange();
}

void TPnlNotas::setAlignment(Qt::Alignment a)
{
    Notas->setAlignment(a);
    NotasChange();
}

void TPnlNotas::BtnClick(PaintedImageButton* b)
{
    BtnVrIcoColor->BtnState = BtnTag::AtRest;
    BtnVrIcoColor->RepaintButton();
    if (b != BtnVrIcoColor)
        ColorGrid1->hide();
    if (b == BtnIcoTam) {
        QStringList items;
        for (int s : Sizes)
            items << QString::number(s);
        const int k = ChooseMenu(m_editor.Tra(QStringLiteral("Tamaño")), items, QString());
        if (k >= 1 && k <= Sizes.size()) {
            QTextCharFormat f;
            f.setFontPointSize(Sizes[k - 1]);
            applyFormat(f);
        }
    } else if (b == BtnIcoFont) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QStringList families = QFontDatabase::families();
        QApplication::restoreOverrideCursor();
        const int k = ChooseMenu(m_editor.Tra(QStringLiteral("Fuentes")), families, QString());
        if (k >= 1 && k <= families.size()) {
            QTextCharFormat f;
            f.setFontFamilies({families[k - 1]});
            applyFormat(f);
        }
    } else if (b == BtnVrIcoColor) {
        ColorGrid1->show();
        ColorGrid1->raise();
    } else if (b == BtnVrIcoBold || b == BtnVrIcoItalic || b == BtnVrIcoSub || b == BtnVrIcoTac) {
        const PatientNotes::Style style = b == BtnVrIcoBold     ? PatientNotes::Style::Bold
                                          : b == BtnVrIcoItalic ? PatientNotes::Style::Italic
                                          : b == BtnVrIcoSub    ? PatientNotes::Style::Underline
                                                                : PatientNotes::Style::Strike;
        QTextCursor c = Notas->textCursor();
        if (c.hasSelection()) {
            PatientNotes::ToggleStyle(c, style);
        } else {
            // No selection: the style of what is typed next.
            const QTextCharFormat now = Notas->currentCharFormat();
            QTextCharFormat change;
            switch (style) {
            case PatientNotes::Style::Bold:
                change.setFontWeight(now.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
                break;
            case PatientNotes::Style::Italic: change.setFontItalic(!now.fontItalic()); break;
            case PatientNotes::Style::Underline: change.setFontUnderline(!now.fontUnderline()); break;
            case PatientNotes::Style::Strike: change.setFontStrikeOut(!now.fontStrikeOut()); break;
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

void TPnlNotas::ColorGridChoose(const QColor& colour)
{
    QTextCharFormat f;
    f.setForeground(colour);
    ColorGrid1->hide();
    applyFormat(f);
}

void TPnlNotas::repaintIfChanged(PaintedImageButton* b, bool pressed)
{
    const int want = pressed ? BtnTag::Pressed : BtnTag::AtRest;
    b->StaysPressed = pressed;
    if (b->BtnState == want && m_haveShown)
        return;
    b->BtnState = want;
    b->RepaintButton();
}

void TPnlNotas::NotasChange()
{
    ColorGrid1->hide();
    if (BtnVrIcoColor->BtnState == BtnTag::Pressed) {
        BtnVrIcoColor->BtnState = BtnTag::AtRest;
        BtnVrIcoColor->RepaintButton();
    }
    const QFont base = Notas->document()->defaultFont();
    const PatientNotes::ToolbarState s =
        PatientNotes::StateOf(Notas->currentCharFormat(), Notas->alignment(), base.family(), base.pointSizeF(),
                              m_editor.Tra(QStringLiteral("Fuente")));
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

QString TPnlNotas::MenuEnables() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const bool clipText = mime && mime->hasText() && !mime->text().isEmpty();
    const QFileInfo filter(TemplateFilter());
    const bool templates =
        !QDir(filter.path()).entryList({filter.fileName()}, QDir::Files | QDir::NoDotAndDotDot).isEmpty();
    return PatientNotes::MenuEnables(Notas->textCursor().hasSelection(), clipText, templates);
}

void TPnlNotas::NotasMouseDown(const QPoint& at)
{
    (void)at;
    const QStringList items = {m_editor.Tra(QStringLiteral("Cortar")),
                               m_editor.Tra(QStringLiteral("Copiar")),
                               m_editor.Tra(QStringLiteral("Pegar")),
                               QStringLiteral("-"),
                               m_editor.Tra(QStringLiteral("Guardar selección como plantilla...")),
                               m_editor.Tra(QStringLiteral("Cargar plantilla..."))};
    const QString enables = MenuEnables();
    const int k = ChooseMenu(QString(), items, enables);
    if (k < 1 || enables.split(u'|').value(k - 1) == QStringLiteral("F"))
        return;
    MenuAction(k);
}

void TPnlNotas::MenuAction(int item)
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
        const QString path = ChooseTemplate ? ChooseTemplate(tMenuPlantilla::mmGuardar) : QString();
        if (path.isEmpty())
            return;
        QFile f(path);
        QDir().mkpath(QFileInfo(path).path());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppError(m_editor.Tra(QStringLiteral("No se pudo guardar la plantilla.")) + QStringLiteral(" ") + path);
        f.write(UnicodeToAnsi(selected));
        f.close();
        m_editor.Context().facade().RegistrarFicheroParaSincro(path);
        break;
    }
    case 6: {
        const QString path = ChooseTemplate ? ChooseTemplate(tMenuPlantilla::mmAbrir) : QString();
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
