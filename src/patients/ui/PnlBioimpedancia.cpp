/*
 * Shows one bioimpedance record as a grid of caption, value and unit, and keeps the grid, m_rows
 * and the record text in sReg in step. Load opens a stored record, prepares a new one for typing,
 * or takes a reading through the device dialog, which ends by saving or cancelling. A typed value
 * goes from the in-place editor through writeRow into the record, after which the grid is filled
 * again. The Ctrl key marks a row and then moves it, and the new order is kept in the INI file.
 * Row numbers in the panel's methods start at 1, those of the Qt table at 0.
 */
#include "patients/ui/PnlBioimpedancia.h"

#include "patients/ui/InPlaceValueEditor.h"
#include "uikit/ui/InPlaceEditor.h"
#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/ui/DialogSupport.h"
#include "core/ui/MessageDlgChoice.h"
#include "patients/CurrentPatientState.h"
#include "patients/UnitLibBio.h"
#include "patients/ui/UnitDlgTanitaSerie.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/UnitFrmMDI.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QFontMetrics>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Bioimpedancia;

namespace {

const QString kOrden = QString::fromLatin1(kOrdenSection);

// The grid's cells drawn through the canvas layer (`GrdBioImpedanciaDrawCell`).
class CellDelegate : public QStyledItemDelegate
{
public:
    // The delegate keeps a pointer to the panel's DragRow, not a copy, so a repaint of the
    // viewport is enough to show or clear the mark.
    CellDelegate(QTableWidget* grid, const int* dragRow) : QStyledItemDelegate(grid), m_grid(grid), m_dragRow(dragRow)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& pal = m_grid->palette();
        CellLook look;
        look.rect = option.rect;
        // Rows count from 1 here to match DragRow, where 0 means that no row is marked: table row
        // 0 is compared as 1 and can never match an empty mark.
        look.row = index.row() + 1;
        look.col = index.column();
        look.text = index.data(Qt::DisplayRole).toString();
        look.marked = *m_dragRow == look.row;
        look.selected = option.state & QStyle::State_Selected;
        look.font = m_grid->font();
        look.grid = pal.color(QPalette::Base);
        look.fixed = pal.color(QPalette::Button);
        look.selection = pal.color(QPalette::Highlight);
        look.text_ = look.selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        // The view paints its cells with the same painter, so whatever PaintCell changes must be
        // undone before the next cell.
        painter->save();
        PainterCanvas canvas(*painter, QSize(painter->device()->width(), painter->device()->height()));
        PaintCell(canvas, look);
        painter->restore();
    }

private:
    QTableWidget* m_grid;
    const int* m_dragRow;
};

} // namespace

TPnlBioimpedancia::TPnlBioimpedancia(TDlgEditComun& editor) : m_editor(editor)
{
    setObjectName(QStringLiteral("PnlBioimpedancia"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    GrdBioImpedancia = new QTableWidget(0, 3, this);
    GrdBioImpedancia->setObjectName(QStringLiteral("GrdBioImpedancia"));
    GrdBioImpedancia->verticalHeader()->hide();
    GrdBioImpedancia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdBioImpedancia->setSelectionBehavior(QAbstractItemView::SelectItems);
    GrdBioImpedancia->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdBioImpedancia->setMinimumSize(470, 360);
    GrdBioImpedancia->setItemDelegate(new CellDelegate(GrdBioImpedancia, &DragRow));
    GrdBioImpedancia->installEventFilter(this);
    GrdBioImpedancia->viewport()->installEventFilter(this);
    column->addWidget(GrdBioImpedancia, 1);
    // As a child of the viewport, the edit shares the coordinates of the cells it covers.
    TxtBioimpedancia = new QLineEdit(GrdBioImpedancia->viewport());
    TxtBioimpedancia->setObjectName(QStringLiteral("TxtBioimpedancia"));
    TxtBioimpedancia->hide();
    // Made after the panel installed its own filters: Qt calls the filter installed last first,
    // and eventFilter below relies on the in-place editor seeing mouse presses before it. The
    // callback gets a table row from 0, while writeRow counts from 1.
    m_cell = new InPlaceEditor(*GrdBioImpedancia, *TxtBioimpedancia,
                               [this](int row, int, const QString& text) { return writeRow(row + 1, text); });
    // One value can change derived values in other rows, so the whole grid is filled again. The
    // edited row is then selected anew.
    m_cell->Committed = [this](int row, int) {
        fillGrid();
        SelectGridRow(row + 1);
    };
    // Row height: the height of "Abq" in the grid's font plus 4 pixels.
    GrdBioImpedancia->verticalHeader()->setDefaultSectionSize(
        GrdBioImpedancia->fontMetrics().boundingRect(QStringLiteral("Abq")).height() + 4);
    TimerFinMovimiento = new QTimer(this);
    TimerFinMovimiento->setObjectName(QStringLiteral("TimerFinMovimiento"));
    TimerFinMovimiento->setSingleShot(true);
    TimerFinMovimiento->setInterval(kMovePauseMs);
    // When the pause after a move ends, the mark is dropped, and the next Ctrl marks a row instead
    // of moving one.
    connect(TimerFinMovimiento, &QTimer::timeout, this, [this] {
        DragRow = 0;
        GrdBioImpedancia->viewport()->update();
    });
    connect(GrdBioImpedancia, &QTableWidget::cellClicked, this, [this] { column1(); });
    editor.OnCopiar = [this](TDlgEditComun&) { CopiaGrid(); };

    // The result is the number of the chosen entry counted from 1. Load treats a number outside
    // the list as a cancelled choice.
    ChooseModel = [this](const QString& title, const QStringList& items) {
        TDlgMenu* menu = DlgMenu();
        menu->ResetMenu();
        for (const QString& item : items)
            menu->AddMenu(item, true, QString(), QString());
        // Beside the menu entry that asked for the record, else beside the
        // Add button.
        if (QWidget* anchor = m_editor.MenuEntry ? m_editor.MenuEntry.data() : addMenuButton())
            menu->ColocaSegunControl(anchor, TAlign::alRight);
        menu->setWindowTitle(title);
        return menu->ExecuteListas(&m_editor);
    };
    // Asks the window system for the keys held at this moment; keyboardModifiers() would give the
    // state as of the last event received.
    ShiftPulsado = [] { return QApplication::queryKeyboardModifiers() & Qt::ShiftModifier; };
}

TPnlBioimpedancia::~TPnlBioimpedancia() = default;

// Null when the main window is missing, of another type or hidden, or when its menu bar is hidden.
// Callers then leave their dialog or menu where it is.
QWidget* TPnlBioimpedancia::addMenuButton() const
{
    // The main window's Add button, which opened the section, while it shows.
    auto* mdi = qobject_cast<TFrmMDI*>(DlgMainWindow());
    if (mdi && mdi->isVisible() && mdi->BarraMenu && mdi->BarraMenu->isVisible())
        return mdi->BarraMenu->BtnMenuAnadir;
    return nullptr;
}

// Made on first use and kept, so the dialog still holds the values of an earlier reading.
// BtnNuevoTanitaSerieClick therefore sets the patient's fields again each time.
TDlgTanitaSerie& TPnlBioimpedancia::DlgTanitaSerie()
{
    if (!m_dlgTanita) {
        m_dlgTanita = std::make_unique<TDlgTanitaSerie>(&m_editor);
        // The dialog's lists drawn as the editor draws its combo boxes.
        for (QComboBox* box : {m_dlgTanita->CboPuertos, m_dlgTanita->CboEquipos, m_dlgTanita->CboSexo,
                               m_dlgTanita->CboEstadoFisico})
            TDlgEditComun::CbxConsultaDrawItem(box);
    }
    return *m_dlgTanita;
}

BioPatient TPnlBioimpedancia::patient() const
{
    const SexoYNacimiento s = SexoYNacimientoDelPacienteActual(m_editor.Context().facade());
    BioPatient p;
    p.esMasculino = s.esMasculino;
    p.fechaNacimiento = s.fechaNacimiento;
    return p;
}

int TPnlBioimpedancia::savedPosition(const QString& item) const
{
    // An item whose position was never saved gives 0.
    return m_editor.Context().appIni().ReadInteger(kOrden, item, 0);
}

void TPnlBioimpedancia::fitColumns()
{
    // The unit column holds its longest text whole ("0=Normal, 2=Atletico"),
    // taking the room from the values' column as far as the values allow.
    const QFontMetrics metrics(GrdBioImpedancia->font());
    // Width of the longest text in a column plus 12 pixels; a column without items gives 12.
    const auto widest = [&](int column) {
        int w = 0;
        for (int r = 0; r < GrdBioImpedancia->rowCount(); ++r)
            if (const QTableWidgetItem* item = GrdBioImpedancia->item(r, column))
                w = std::max(w, metrics.horizontalAdvance(item->text()));
        return w + 12;
    };
    // The two columns share 265 pixels while the values allow it. With a widest unit of 155 and a
    // widest value of 80, units get 155 and values 130 - 20 = 110. With a unit of 215, values
    // would drop to 50 but stop at the 80 they need. A value wider than 130 counts as 130.
    const int units = std::max(135, widest(2));
    const int values = std::max(130 - (units - 135), std::min(130, widest(1)));
    GrdBioImpedancia->setColumnWidth(1, values);
    GrdBioImpedancia->setColumnWidth(2, units);
    const int scrollBar = GrdBioImpedancia->verticalScrollBar()->sizeHint().width();
    // The captions take what is left, but at least 60 pixels. Room for the scroll bar is kept even
    // when it is hidden, so the columns still fit once it appears. For a grid 470 wide with
    // columns of 110 and 155 and a bar of 17, this gives 470 - 110 - 155 - 17 - 4 = 184.
    GrdBioImpedancia->setColumnWidth(0, std::max(60, GrdBioImpedancia->width() - values - units - scrollBar - 4));
}

void TPnlBioimpedancia::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

// A stored record gets its rows from its own text. A new one gets them from the model in
// StrTipoTanita and EsOtrosSegmental, so Load must set both first. The saved positions then decide
// the order in which the rows stand.
void TPnlBioimpedancia::GrdBioImpedanciaStartDock(bool existing)
{
    const auto tra = [this](const QString& s) { return m_editor.Tra(s); };
    const QList<Row> inOrder = existing ? FilasDeRegistro(m_editor.sReg, CamposTanita(), tra)
                                        : FilasManuales(m_editor.sReg, StrTipoTanita, EsOtrosSegmental, CamposTanita(), tra);
    m_rows = ColocaFilas(inOrder, [this](const QString& item) { return savedPosition(item); });
    fillGrid();
}

// Replaces every item from m_rows. setItem deletes the item it replaces, so no item pointer may be
// kept across this call. The columns are fitted last because their widths depend on the new texts.
void TPnlBioimpedancia::fillGrid()
{
    const auto tra = [this](const QString& s) { return m_editor.Tra(s); };
    GrdBioImpedancia->setHorizontalHeaderLabels(
        {tra(QStringLiteral("CAMPO")), tra(QStringLiteral("VALOR")), tra(QStringLiteral("UNIDAD"))});
    GrdBioImpedancia->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        auto* caption = new QTableWidgetItem(m_rows[r].Column0());
        GrdBioImpedancia->setItem(r, 0, caption);
        GrdBioImpedancia->setItem(r, 1, new QTableWidgetItem(m_rows[r].value));
        GrdBioImpedancia->setItem(r, 2, new QTableWidgetItem(m_rows[r].unit));
    }
    fitColumns();
}

int TPnlBioimpedancia::CurrentGridRow() const
{
    // Qt gives -1 when there is no current cell, so 0 here means no row.
    return GrdBioImpedancia->currentRow() + 1;
}

void TPnlBioimpedancia::SelectGridRow(int gridRow)
{
    if (GrdBioImpedancia->rowCount() == 0)
        return;
    // Numbers out of range go to the nearest row: in a grid of 5 rows, 0 selects the first and 9
    // the last. The empty grid has to return earlier, since the upper bound would be -1.
    GrdBioImpedancia->setCurrentCell(qBound(0, gridRow - 1, GrdBioImpedancia->rowCount() - 1), 1);
}

// Keeps the current cell in the values' column, the only one that can be edited. Without a current
// row there is nothing to move.
void TPnlBioimpedancia::column1()
{
    if (GrdBioImpedancia->currentColumn() != 1 && GrdBioImpedancia->currentRow() >= 0)
        GrdBioImpedancia->setCurrentCell(GrdBioImpedancia->currentRow(), 1);
}

void TPnlBioimpedancia::Load(TDlgEditComun& editor)
{
    editor.HelpContext = kHelpContext;
    // Text still being typed and a marked row belong to the record shown before, so both are
    // dropped before sReg changes.
    closeEditor();
    DragRow = 0;
    RecordFacade& facade = editor.Context().facade();
    if (editor.sID != QStringLiteral("0")) {
        editor.sReg = facade.GetReg(editor.sID);
    } else {
        editor.sReg.clear();
        SetRegFloat(editor.sReg, QStringLiteral("Fecha"), editor.Now());
        SetRegFloat(editor.sReg, QStringLiteral("Altura"), facade.BuscaValor(QStringLiteral("Altura"), QString(), 0, 0));
        const QStringList models = ModelMenu(editor.TanitaManual, [&editor](const QString& s) { return editor.Tra(s); });
        // The menu is asked only when there are two or more models. A single model is taken as
        // number 1; with none, 1 is already beyond the list and the editor is cancelled.
        int chosen = 1;
        if (models.size() >= 2)
            chosen = ChooseModel(editor.Tra(QStringLiteral("Elija tipo...")), models);
        if (chosen < 1 || chosen > models.size()) {
            editor.BtnCancelarClick();
            return;
        }
        // The menu texts are translated, so finding the model again needs the same translation
        // that built the list.
        const ModelChoice choice = ChoiceOfMenuText(models[chosen - 1], editor.TanitaManual,
                                                    [&editor](const QString& s) { return editor.Tra(s); });
        StrTipoTanita = choice.StrTipoTanita;
        if (editor.TanitaManual)
            EsOtrosSegmental = choice.EsOtrosSegmental;
        if (!editor.TanitaManual) {
            // The reading saves the record or cancels: the editor closes either way.
            BtnNuevoTanitaSerieClick();
            return;
        }
    }
    GrdBioImpedanciaStartDock(editor.sID != QStringLiteral("0"));
    editor.GenDockDrop(EditorMode::Load);
    // Comes after the grid is filled, because SelectGridRow does nothing in an empty grid.
    SelectGridRow(1);
    GrdBioImpedancia->setFocus();
}

// Takes one reading: fills the dialog from the patient and the INI file, runs it, puts the result
// into sReg and then saves or cancels the editor. StrTipoTanita must hold the chosen model before
// the call.
void TPnlBioimpedancia::BtnNuevoTanitaSerieClick()
{
    RecordFacade& facade = m_editor.Context().facade();
    ini::IniFile& ini = m_editor.Context().appIni();
    TDlgTanitaSerie& dlg = DlgTanitaSerie();
    dlg.DirDataLocal = m_editor.Context().dataRoot() + u'/';
    dlg.Link2AppIni = &ini;
    // The editor does not show for a reading: the dialog stands where the
    // model menu stood.
    if (QWidget* anchor = addMenuButton())
        dlg.ColocaSegunControl(anchor, TAlign::alRight);
    dlg.TipoTanita = ModelOfText(StrTipoTanita, dlg.TipoTanita);
    // The list has no entry for ttNinguno, so model 1 is entry 0.
    if (dlg.TipoTanita > ttNinguno) {
        dlg.CboEquipos->setCurrentIndex(dlg.TipoTanita - 1);
        dlg.CboEquiposChange();
    }
    // Age and sex come from the patient and are locked in the dialog. A birth date of 0 means it
    // is not known, and the age stays empty.
    const BioPatient p = patient();
    dlg.txtEdad->setText(p.fechaNacimiento > 0 ? QString::number(AnyosEntreFechas(p.fechaNacimiento, m_editor.Now()))
                                               : QString());
    dlg.txtEdad->setEnabled(false);
    dlg.CboSexo->setCurrentIndex(p.esMasculino ? 0 : 1);
    dlg.CboSexo->setEnabled(false);
    dlg.txtAltura->setText(facade.BuscaValorStr(QStringLiteral("Altura"), QString()));
    // A TipoCuerpo of 2 selects the second entry; any other value selects the first.
    dlg.CboEstadoFisico->setCurrentIndex(facade.BuscaValor(QStringLiteral("TipoCuerpo"), QString(), 0, 0) == 2 ? 1 : 0);
    dlg.txtPesoDeLaRopa->setText(ini.ReadString(QStringLiteral("Last"), QStringLiteral("txtPesoDeLaRopa"), QStringLiteral("0")));
    dlg.TxtPorcentajeGrasaObjetivo->hide();
    if (PrepararDialogo)
        PrepararDialogo(dlg);

    QString resultados;
    // In developer builds the plain block after the #endif is the else branch of the simulated
    // reading; in other builds it is the only path.
    bool muestra = false;
#ifdef Q11_DEVELOPER_TOOLS
    // The simulated reading, for demonstrations in developer builds only.
    if (FindCmdLineSwitch(QStringLiteral("tanitavirtual")) || (IsDebugOption() && ShiftPulsado && ShiftPulsado())) {
        resultados = GetTanitaVirtual(dlg.TipoTanita);
        muestra = true;
    } else
#endif
    {
        dlg.Ejecutar();
        resultados = dlg.Resultados;
        muestra = dlg.EsMuestra;
    }
    try {
        // The clothes weight is kept for the next reading even when this one brings no result.
        ini.WriteString(QStringLiteral("Last"), QStringLiteral("txtPesoDeLaRopa"), dlg.txtPesoDeLaRopa->text());
    } catch (const Q11Error&) {
        // An INI file that cannot be written only loses the clothes weight.
    }
    SetRegStr(m_editor.sReg, QStringLiteral("TipoEquipo"), QString::number(dlg.TipoTanita));
    ProcesaResultadoTanita(m_editor.sReg, resultados, StrTipoTanita, p);
    if (muestra)
        MarcaLecturaDeMuestra(m_editor.sReg);
    // A reading counts only if it left a weight above 0 in the record. When saving does not end
    // with result 1, control falls through to the cancel below, so the editor, which is not on
    // screen, does not stay open.
    if (GetRegFloat(m_editor.sReg, QStringLiteral("Peso")) > 0) {
        m_editor.BtnOKClick();
        if (m_editor.result() == 1)
            return;
    }
    m_editor.BtnCancelarClick();
}

// AbortError carries no text because writeRow has already told the user what is wrong with the
// value.
void TPnlBioimpedancia::Validate(TDlgEditComun& editor)
{
    // A value still being typed is taken first; a refused one keeps the editor open.
    if (EditorAbierto() && !CommitEditor())
        throw AbortError();
    editor.GenDockDrop(EditorMode::Validate);
}

// Posts the measurement, then the patient's own record if its height is to change, and loads the
// patient again last so that both are seen. A new record gets its id before it is posted, so sID
// is no longer "0" and a further save goes to the same record.
void TPnlBioimpedancia::Store(TDlgEditComun& editor)
{
    editor.GenDockDrop(EditorMode::Store);
    RecordFacade& facade = editor.Context().facade();
    facade.Registra_Actividad_Usuario_TRV(taCompo);
    if (editor.sID == QStringLiteral("0"))
        editor.sID = facade.GetNextId(QStringLiteral("13000000"));
    const QString patientId = QString::number(facade.IdPacienteActual());
    SetRegStr(editor.sReg, QStringLiteral("Ref"), patientId);
    SetRegStr(editor.sReg, QStringLiteral("Tabla"), QStringLiteral("BioImpedancia"));
    // Only an index above 0 is written; otherwise an IndiceMuscular already in the record stays as
    // it is.
    const int indice = IndiceMuscularDeEstado(GetRegStr(editor.sReg, QStringLiteral("EstadoFisiologico")));
    if (indice > 0)
        SetRegStr(editor.sReg, QStringLiteral("IndiceMuscular"), QString::number(indice));
    facade.PostReg(editor.sID, editor.sReg, false);
    const QString altura = GetRegStr(editor.sReg, QStringLiteral("Altura"));
    // The height also goes to the patient's record, but only if that record exists and
    // AlturaParaLaFicha accepts the new value against the old one.
    QString ficha = facade.GetReg(patientId);
    if (!ficha.isEmpty() && AlturaParaLaFicha(altura, GetRegStr(ficha, QStringLiteral("Altura")))) {
        SetRegStr(ficha, QStringLiteral("Altura"), altura);
        facade.PostReg(patientId, ficha, false);
    }
    facade.CargarPacienteID(patientId, true);
}

bool TPnlBioimpedancia::EditorAbierto() const
{
    return m_cell->IsOpen();
}

// With `typed` the editor starts from the digit just pressed; Backspace passes nothing.
// m_editorType changes only when the editor really opened, and KeyDown hands it on with each key
// typed there.
void TPnlBioimpedancia::AbreEditor(const QString& typed)
{
    const int row = CurrentGridRow();
    if (row < 1 || row > m_rows.size() || !GrdBioImpedancia->item(row - 1, 1))
        return;
    if (m_cell->Open(row - 1, 1, typed, GrdBioImpedancia->item(row - 1, 1)->text()))
        m_editorType = m_rows[row - 1].type;
}

void TPnlBioimpedancia::closeEditor()
{
    // Cancel has to come before the focus change: while the editor counts as open, eventFilter
    // answers the grid's FocusIn by sending the focus back to the edit.
    m_cell->Cancel();
    GrdBioImpedancia->setFocus();
}

// False means the text was refused. A row outside the list has nothing to write and gives true, so
// it does not hold the editor open.
bool TPnlBioimpedancia::writeRow(int row, const QString& text)
{
    if (row < 1 || row > m_rows.size())
        return true;
    // An empty error text means that the value is accepted for the type of this row.
    const QString error = ControlValuesGrid::TypedError(m_rows[row - 1].type, text, true);
    if (!error.isEmpty()) {
        CallBeep();
        SetDialogAnchor(TxtBioimpedancia);
        CallMessageDlgChoice(m_editor.Tra(QStringLiteral("Error")), m_editor.Tra(error), QString(), 1, false);
        return false;
    }
    // `GrdBioImpedanciaEndDock`: only the edited value is written, the
    // derivations follow and every row shows the record again.
    CommitCell(m_editor.sReg, m_rows, row, text, patient());
    return true;
}

bool TPnlBioimpedancia::CommitEditor()
{
    return m_cell->Commit();
}

void TPnlBioimpedancia::nextRowOrOk()
{
    // On the last row Enter acts as the OK button. An empty grid does the same, since 0 >= 0.
    const int row = CurrentGridRow();
    if (row >= GrdBioImpedancia->rowCount())
        m_editor.BtnOKClick();
    else
        SelectGridRow(row + 1);
}

// The first Ctrl marks the current row, say 2. After going to row 5, the next Ctrl moves row 2
// there, saves the order and starts the pause.
void TPnlBioimpedancia::MarcaOMueve()
{
    const int row = CurrentGridRow();
    if (!SePuedeMarcar(row) || row > m_rows.size())
        return;
    if (DragRow == 0) {
        DragRow = row;
        GrdBioImpedancia->viewport()->update();
        return;
    }
    // During the pause after a move further presses are ignored, so the row just placed does not
    // move again by accident.
    if (TimerFinMovimiento->isActive())
        return;
    MueveFila(m_rows, DragRow, row);
    // The mark follows the row to its new place and stays visible there until the timer clears it.
    DragRow = row;
    fillGrid();
    SelectGridRow(row);
    // `GuardaOrdenDeFilas`.
    try {
        ini::IniFile& ini = m_editor.Context().appIni();
        // Writes the position of each listed item, which savedPosition reads back the next time
        // the rows are built.
        for (const auto& [item, position] : OrdenDeFilas(m_rows))
            ini.WriteInteger(kOrden, item, position);
    } catch (const Q11Error&) {
        // An INI file that cannot be written only loses the order.
    }
    TimerFinMovimiento->start();
}

// The text comes from m_rows, so it follows the order on screen, moved rows included.
void TPnlBioimpedancia::CopiaGrid()
{
    const auto tra = [this](const QString& s) { return m_editor.Tra(s); };
    QApplication::clipboard()->setText(TextoCopiado(
        {tra(QStringLiteral("CAMPO")), tra(QStringLiteral("VALOR")), tra(QStringLiteral("UNIDAD"))}, m_rows));
}

// True means the key is used up; false leaves it to the grid, as with the arrow keys. Keys pressed
// in the open edit are handled first and never reach the grid's rules.
bool TPnlBioimpedancia::KeyDown(QObject* receiver, QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (receiver == TxtBioimpedancia)
        return InPlaceValueEditor::Key(
            *TxtBioimpedancia, m_editorType, *key, [this] { closeEditor(); }, [this] { return CommitEditor(); },
            [this] { nextRowOrOk(); });
    if (receiver != GrdBioImpedancia && receiver != GrdBioImpedancia->viewport())
        return false;
    // A held Ctrl key repeats. Without the test the second event would count as the move and put
    // the marked row down where it stands.
    if (key->key() == Qt::Key_Control) {
        if (!key->isAutoRepeat())
            MarcaOMueve();
        column1();
        return true;
    }
    // A key pressed outside the values' column only brings the cell back there; it has to be
    // pressed again to take effect.
    if (GrdBioImpedancia->currentColumn() != 1) {
        column1();
        return true;
    }
    if (enter) {
        nextRowOrOk();
        return true;
    }
    if (key->key() == Qt::Key_Backspace) {
        AbreEditor();
        return true;
    }
    // Only a single digit starts typing over a value; Backspace above opens the editor on the text
    // already there.
    const QString t = key->text();
    if (t.size() == 1 && t[0].isDigit()) {
        AbreEditor(t);
        return true;
    }
    return false;
}

bool TPnlBioimpedancia::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GrdBioImpedancia || watched == GrdBioImpedancia->viewport()) {
        switch (event->type()) {
        // While a value is being typed the grid may not keep the focus, so it goes back to the
        // edit.
        case QEvent::FocusIn:
            if (EditorAbierto()) {
                TxtBioimpedancia->setFocus();
                break;
            }
            column1();
            GrdBioImpedancia->horizontalScrollBar()->setValue(0);
            break;
        // Left and right arrows may have moved the cell to another column; releasing the key
        // returns it to the values.
        case QEvent::KeyRelease: column1(); break;
        case QEvent::MouseButtonPress:
            // A value being typed was taken into its own row already (the
            // shared in-place editor watches the presses first).
            GrdBioImpedancia->horizontalScrollBar()->setValue(0);
            break;
        default: break;
        }
    }
    // The cases above only react to the event. The base class returns false, so the grid still
    // handles it.
    return QWidget::eventFilter(watched, event);
}
