/*
 * Shows the nutrient values of one bank record, per 100 g, in a grid and lets the value column be
 * edited in place. Prepara loads the rows, after which a grid row number is also the index into
 * m_filas, so the grid must not be sorted or filtered by itself. Keys reach the code through
 * eventFilter: a digit or Backspace opens the editor over the current cell, and Enter commits it.
 * A commit goes through GuardaCelda, which writes to the bank at once, then updates m_filas and
 * the cell. Prepara must run before the window can show or save anything.
 */
#include "foodbank/ui/UnitDlgNutrientesABS.h"

#include "core/ColourGeometry.h"
#include "core/ColourScheme.h"
#include "core/ui/ScreenPlacement.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/ui/ProgressPanel.h"
#include "foodbank/BankEditorEngine.h"
#include "uikit/ui/InPlaceEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace BankEditor;

namespace {

// Column 1 right-aligned so that the decimal separators of all rows line up:
// room for a separator and four digits plus 6 pixels at the right.
class ValorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style draws the item without its text, then the text is drawn by hand. The start is
    // moved left by the width of the whole part, so for "12,5" the "12" ends and the comma begins
    // at the reserved distance from the right edge. A text without a comma counts as all whole
    // part and ends at that same point.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QString texto = o.text;
        o.text.clear();
        const QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const QFontMetrics fm(o.font);
        const int coma = texto.indexOf(u',');
        const QString entero = coma < 0 ? texto : texto.left(coma);
        const int reserva = fm.horizontalAdvance(QStringLiteral(",0000")) + 6;
        const int x = o.rect.right() - reserva - fm.horizontalAdvance(entero);
        p->save();
        // Black is set explicitly, so the figures keep that colour on a selected row too.
        p->setPen(Qt::black);
        p->drawText(QRect(x, o.rect.top(), o.rect.right() - x, o.rect.height()), Qt::AlignLeft | Qt::AlignVCenter, texto);
        p->restore();
    }
};

} // namespace

TDlgNutrientesABS::TDlgNutrientesABS(Motor& motor, QWidget* parent) : TPatronDlg2(parent), m_motor(motor)
{
    setObjectName(QStringLiteral("DlgNutrientesABS"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    setWindowTitle(QStringLiteral("Mostrar/Editar Valores Bromatológicos"));
    auto* v = new QVBoxLayout(Client);
    auto* top = new QHBoxLayout;
    LblSI = new QLabel(QStringLiteral("Valores Bromatológicos de 100g de:"), Client);
    LblNombre = new QLabel(Client);
    LblNombre->setObjectName(QStringLiteral("LblNombre"));
    LblNombre->setMinimumWidth(40);
    top->addWidget(LblSI);
    top->addSpacing(5);
    top->addWidget(LblNombre, 1);
    v->addLayout(top);
    Grd = new QTableWidget(0, 3, Client);
    Grd->setObjectName(QStringLiteral("Grd"));
    Grd->verticalHeader()->hide();
    Grd->verticalHeader()->setDefaultSectionSize(Grd->fontMetrics().height() + 4);
    Grd->setHorizontalHeaderLabels({QStringLiteral("CAMPO"), QStringLiteral("VALOR"), QStringLiteral("UNIDAD")});
    Grd->setColumnWidth(0, 204);
    Grd->setColumnWidth(1, 101);
    Grd->setColumnWidth(2, 73);
    Grd->horizontalHeader()->setStretchLastSection(true);
    // Qt's own cell editors stay off; editing starts through EmpiezaEdicion, which knows the
    // read-only state.
    Grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grd->setSelectionMode(QAbstractItemView::SingleSelection);
    Grd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grd->setItemDelegateForColumn(1, new ValorDelegate(Grd));
    Grd->setAlternatingRowColors(true);
    Grd->setStyleSheet(QStringLiteral("QTableWidget { background: %1; }")
                           .arg(MixColor(Palette().ColorFondo, 10, Qt::white).name()));
    Grd->installEventFilter(this);
    // Keeps the current cell in the value column: a move to another column is sent back to column
    // 1 of the same row, which runs this handler again. An emptied table reports row -1, and
    // AvisoTablaPublica drops it by its range check. The isVisible test keeps the filling before
    // the window is shown from raising notices.
    connect(Grd, &QTableWidget::currentCellChanged, this, [this](int row, int col, int anterior) {
        if (col != 1 && row >= 0)
            Grd->setCurrentCell(row, 1);
        else if (row != anterior && isVisible())
            AvisoTablaPublica(row);
    });
    v->addWidget(Grd, 1);
    // A child of the viewport, not of the table, so its position is in the same coordinates as the
    // cell rectangles.
    Txt = new QLineEdit(Grd->viewport());
    Txt->setObjectName(QStringLiteral("Txt"));
    Txt->setAlignment(Qt::AlignRight);
    Txt->setStyleSheet(QStringLiteral("background: #CCFFCC;"));
    Txt->hide();
    Txt->installEventFilter(this);
    Point2DecimalSeparatorKeyPress(Txt);
    m_editor = new InPlaceEditor(*Grd, *Txt, [this](int row, int, const QString& texto) { return GuardaCelda(row, texto); });
    auto* bottom = new QHBoxLayout;
    auto* lbl = new QLabel(QStringLiteral("Texto a buscar"), Client);
    TxtFiltro = new QLineEdit(Client);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    TxtFiltro->setStyleSheet(QStringLiteral("background: white;"));
    TxtFiltro->installEventFilter(this);
    auto* hint = new QLabel(QStringLiteral("use \"Enter\" para siguiente"), Client);
    bottom->addWidget(lbl);
    bottom->addWidget(TxtFiltro, 1);
    bottom->addWidget(hint);
    v->addLayout(bottom);
    // Typing searches again from the first row; Enter, caught in eventFilter, asks for the next
    // match.
    connect(TxtFiltro, &QLineEdit::textChanged, this, [this] { buscar(false); });
    resize(440, 520);
    FormCreate();
}

void TDlgNutrientesABS::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    setWindowTitle(Tra(QStringLiteral("Mostrar/Editar Valores Bromatológicos")));
    // The buttons are as wide as their translated captions.
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Guardar"));
    // A read-only window keeps the caption its button already has, such as the one SoloMostrar
    // gives it.
    if (!m_soloLectura)
        TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cancelar"));
    LblSI->setText(Tra(QStringLiteral("Valores Bromatológicos de 100g de")) + u':');
    Grd->setHorizontalHeaderLabels({Tra(QStringLiteral("CAMPO")), Tra(QStringLiteral("VALOR")), Tra(QStringLiteral("UNIDAD"))});
}

// Clearing a filter that held text fires textChanged, and buscar then goes back to the first row.
// With the filter already empty, the current row stays as it was.
void TDlgNutrientesABS::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    TxtFiltro->clear();
    if (Grd->rowCount() > 0 && Grd->currentRow() < 0)
        Grd->setCurrentCell(0, 1);
    Grd->setFocus();
}

// The table, id and rows are set before llena, because filling a visible window moves the current
// cell and can reach AvisoTablaPublica, which reads all three.
void TDlgNutrientesABS::Prepara(Tabla t, int id)
{
    m_tabla = t;
    m_id = id;
    m_soloLectura = !NutrientesEditables(m_motor, t, id);
    m_filas = FilasDeNutrientes(m_motor, t, id);
    llena();
}

// Changes the buttons alone; whether cells accept edits is m_soloLectura, which Prepara sets.
void TDlgNutrientesABS::SoloMostrar()
{
    BtnOK->hide();
    TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cerrar"));
}

// Works with the window's present size, so any resizing has to come before this call.
void TDlgNutrientesABS::ColocaEn(const QPoint& at, const QMargins& marco)
{
    // The result is null when the point lies outside every screen; the primary screen then serves,
    // and with no screen at all the window is moved without adjustment.
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        move(at);
        return;
    }
    // A window's position is its frame's: the framed rectangle is kept inside.
    const QRect bare(at, size());
    const QRect framed = ExpectedFrame(bare, bare, marco);
    move(KeepRectOnScreen(framed, screen->availableGeometry(), false).topLeft());
}

void TDlgNutrientesABS::llena()
{
    // Going through zero rows discards the old items and the old current cell before the new rows
    // are made.
    Grd->setRowCount(0);
    Grd->setRowCount(int(m_filas.size()));
    for (int r = 0; r < m_filas.size(); ++r) {
        const FilaNutriente& f = m_filas[r];
        auto* n = new QTableWidgetItem(f.nombre);
        n->setData(Qt::UserRole, f.campo);
        n->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        n->setToolTip(f.nombre);
        Grd->setItem(r, 0, n);
        // The cell holds the display form, while m_filas keeps the stored text that the editor is
        // opened with.
        Grd->setItem(r, 1, new QTableWidgetItem(TextoDeCeldaNutriente(f.valor)));
        Grd->setItem(r, 2, new QTableWidgetItem(f.unidad));
    }
    if (!m_filas.isEmpty())
        Grd->setCurrentCell(0, 1);
}

// Applies to ingredients alone, and does nothing when no lookup function is set. If the lookup
// lacks the pair of ingredient and nutrient ids, both are shown on two lines: ids 15 and 7 give
// "15" above "7".
void TDlgNutrientesABS::AvisoTablaPublica(int fila)
{
    if (!tablaPublicaTiene || m_tabla != Tabla::Ing || fila < 0 || fila >= m_filas.size())
        return;
    const int ingrediente = m_motor.Valor(Tabla::Ing, m_id, QStringLiteral("IdUsa")).toInt();
    const int nutriente = m_filas[fila].idUsa;
    if (!tablaPublicaTiene(ingrediente, nutriente))
        ShowProgressFor(QString::number(ingrediente) + u'\n' + QString::number(nutriente), 1000);
}

// tecleado is what the edit starts with: the digit just pressed, or an empty text after Backspace.
void TDlgNutrientesABS::EmpiezaEdicion(const QString& tecleado)
{
    const int row = Grd->currentRow();
    if (m_soloLectura || row < 0 || row >= m_filas.size())
        return;
    m_editor->Open(row, 1, tecleado, m_filas[row].valor);
}

// Returns false to refuse the commit. The bank is written before m_filas and the cell, so a failed
// write leaves both with the old value. Surrounding spaces are removed first: " 12,5 " is checked
// and stored as "12,5". A row out of range has nothing to save and counts as success, so it
// doesn't block closing.
bool TDlgNutrientesABS::GuardaCelda(int row, const QString& tecleado)
{
    if (row < 0 || row >= m_filas.size())
        return true;
    const QString texto = tecleado.trimmed();
    if (!LeeValorNutriente(texto)) {
        ShowRefusal(Tra(QStringLiteral("No parece ser un \"NUMERO CON DECIMALES\" valido")));
        return false;
    }
    // The commit of the cell the editor was opened over, through the
    // editor's write path at once.
    try {
        GuardaValorNutriente(m_motor, m_tabla, m_id, m_filas[row].campo, texto);
    } catch (const Q11Error& e) {
        CallMessageDlgChoice(Tra(QStringLiteral("Error")), e.message(), Tra(QStringLiteral("Cerrar")), 1, true);
        return false;
    }
    m_filas[row].valor = texto;
    Grd->item(row, 1)->setText(TextoDeCeldaNutriente(texto));
    return true;
}

// True means nothing is left pending, also when no editor was open, so callers may go on.
bool TDlgNutrientesABS::ConfirmaEdicion()
{
    // Read before Commit, so the step to the next row starts from the edited one whatever the
    // commit does to the editor.
    const int row = m_editor->Row();
    if (!m_editor->IsOpen())
        return true;
    if (!m_editor->Commit())
        return false;
    Grd->setFocus();
    if (row + 1 < Grd->rowCount())
        Grd->setCurrentCell(row + 1, 1);
    return true;
}

void TDlgNutrientesABS::CancelaEdicion()
{
    m_editor->Cancel();
    Grd->setFocus();
}

void TDlgNutrientesABS::closeEvent(QCloseEvent* event)
{
    // Closing the window takes a value being typed first, as Guardar does.
    if (!m_editor->Commit()) {
        event->ignore();
        return;
    }
    TPatronDlg2::closeEvent(event);
}

// Earlier cells were written as each was confirmed; what remains here is the one still open, and a
// refusal keeps the base class from going on.
void TDlgNutrientesABS::BtnOKClick()
{
    if (!ConfirmaEdicion())
        return;
    TPatronDlg2::BtnOKClick();
}

// With matches on rows 3 and 8 and the current row 8, the next search starts at 9, finds none,
// starts again at 0 and lands on 3. If 8 is the sole match, it comes back to itself and beeps. A
// blank text returns to the first row while typing and does nothing on Enter.
void TDlgNutrientesABS::buscar(bool siguiente)
{
    const QString texto = TxtFiltro->text();
    if (texto.trimmed().isEmpty()) {
        if (!siguiente && Grd->rowCount() > 0)
            Grd->setCurrentCell(0, 1);
        return;
    }
    const int actual = Grd->currentRow();
    int r = BuscaFilaNutriente(m_filas, texto, siguiente ? actual + 1 : 0);
    if (r < 0 && siguiente)
        r = BuscaFilaNutriente(m_filas, texto, 0);
    if (r < 0 || (siguiente && r == actual)) {
        CallBeep();
        return;
    }
    Grd->setCurrentCell(r, 1);
}

// Returning true swallows the key; returning false lets the watched widget handle it as usual.
bool TDlgNutrientesABS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TPatronDlg2::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == Txt) {
        if (enter) {
            try {
                ConfirmaEdicion();
            } catch (const Q11Error& e) {
                // Caught here because an exception must not leave an event handler and pass
                // through Qt's event loop.
                CallMessageDlgChoice(Tra(QStringLiteral("Error")), e.message(), Tra(QStringLiteral("Cerrar")), 1, true);
            }
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            CancelaEdicion();
            return true;
        }
        // Swallowed so that Tab doesn't take the focus away from a value still being typed.
        if (k->key() == Qt::Key_Tab) {
            CallBeep();
            return true;
        }
        return false;
    }
    if (watched == Grd) {
        if ((k->modifiers() & Qt::ControlModifier) && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down))
            return true;
        // Enter walks down the rows and on the last one acts as the OK button: with 30 rows, row
        // 28 leads to 29, and row 29 confirms. An empty table confirms at once.
        if (enter) {
            const int row = Grd->currentRow();
            if (row + 1 < Grd->rowCount())
                Grd->setCurrentCell(row + 1, 1);
            else
                BtnOKClick();
            return true;
        }
        const QString s = k->text();
        // A single digit starts an edit; other characters, a comma or minus sign included, go on
        // to the table.
        if (!m_soloLectura && s.size() == 1 && s.at(0).isDigit()) {
            EmpiezaEdicion(s);
            return true;
        }
        if (!m_soloLectura && k->key() == Qt::Key_Backspace) {
            EmpiezaEdicion(QString());
            return true;
        }
        return false;
    }
    if (watched == TxtFiltro && enter) {
        buscar(true);
        return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}
