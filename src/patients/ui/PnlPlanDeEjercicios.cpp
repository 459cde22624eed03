/*
 * Edits an exercise plan: a date, a weight and a table of exercises with their kcal. The rows live
 * in m_rows, and the grid is just a drawing of them; the weight and the total Consumo live in the
 * editor's sReg. Adding, editing, deleting or typing a weight ends in rowsChanged, which works out
 * the figures again and redraws. Load fills rows and record, Validate checks the two edits, and
 * Store derives the remaining items from the rows and saves.
 */
#include "patients/ui/PnlPlanDeEjercicios.h"

#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/CurrentPatientState.h"
#include "patients/ui/PanelFit.h"
#include "patients/ui/UnitDlgEditEjercicio.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

TPnlPlanDeEjercicios::TPnlPlanDeEjercicios(TDlgEditComun& editor)
    : m_editor(editor), m_catalogue(editor.Context().facade())
{
    setObjectName(QStringLiteral("PnlPlanDeEjercicios"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto* top = new QGridLayout;
    column->addLayout(top);
    LblFecha = new QLabel(this);
    Edit15 = new QLineEdit(this);
    Edit15->setObjectName(QStringLiteral("Edit15"));
    // Item and type of the bound value, as in "Peso|F" below: GenDockDrop works from the record
    // and these edits.
    Edit15->setProperty("binding", QStringLiteral("Fecha|D"));
    Edit15->setMinimumWidth(130);
    LblPeso = new QLabel(this);
    Edit20 = new QLineEdit(this);
    Edit20->setObjectName(QStringLiteral("Edit20"));
    Edit20->setProperty("binding", QStringLiteral("Peso|F"));
    Edit20->setAlignment(Qt::AlignRight);
    Edit20->setMaximumWidth(80);
    LblFecha->setBuddy(Edit15);
    LblPeso->setBuddy(Edit20);
    top->addWidget(LblFecha, 0, 0);
    top->addWidget(Edit15, 0, 1);
    top->addWidget(LblPeso, 1, 0);
    top->addWidget(Edit20, 1, 1, Qt::AlignLeft);
    LblConsumoTitulo = new QLabel(this);
    LblConsumo = new QLabel(this);
    LblConsumo->setObjectName(QStringLiteral("LblConsumo"));
    QFont bold = LblConsumo->font();
    bold.setBold(true);
    LblConsumo->setFont(bold);
    top->addWidget(LblConsumoTitulo, 2, 0);
    top->addWidget(LblConsumo, 2, 1);
    top->setColumnStretch(2, 1);

    DbgPlanEjercicios = new QTableWidget(0, 4, this);
    DbgPlanEjercicios->setObjectName(QStringLiteral("DbgPlanEjercicios"));
    DbgPlanEjercicios->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbgPlanEjercicios->setSelectionMode(QAbstractItemView::SingleSelection);
    DbgPlanEjercicios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbgPlanEjercicios->verticalHeader()->hide();
    DbgPlanEjercicios->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        DbgPlanEjercicios->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    DbgPlanEjercicios->setMinimumSize(460, 200);
    column->addWidget(DbgPlanEjercicios, 1);
    // A double click does the same as the edit button, on the row it has just made current.
    connect(DbgPlanEjercicios, &QTableWidget::cellDoubleClicked, this, [this] { BtnEjeEditarClick(); });

    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    BtnEjeAgregar = new PaintedImageButton(QStringLiteral("BtnEjeAgregar"), this);
    BtnEjeEditar = new PaintedImageButton(QStringLiteral("BtnEjeEditar"), this);
    BtnEjeBorrar = new PaintedImageButton(QStringLiteral("BtnEjeBorrar"), this);
    for (PaintedImageButton* b : {BtnEjeAgregar, BtnEjeEditar, BtnEjeBorrar})
        buttons->addWidget(b);
    buttons->addStretch(1);
    connect(BtnEjeAgregar, &PaintedImageButton::clicked, this, [this] { BtnEjeAgregarClick(); });
    connect(BtnEjeEditar, &PaintedImageButton::clicked, this, [this] { BtnEjeEditarClick(); });
    connect(BtnEjeBorrar, &PaintedImageButton::clicked, this, [this] { BtnEjeBorrarClick(); });
    // The kcal follow the weight as it is typed.
    connect(Edit20, &QLineEdit::textChanged, this, [this] {
        // Text set while the panel is hidden is passed over; Load draws the grid itself.
        if (!isVisible())
            return;
        double peso = 0;
        // The default decimal separator is tried first, then a point, so "72.5" is read even where
        // a comma is usual. Empty or unreadable text counts as weight 0 while typing; Validate
        // checks the field later.
        if (!(TryTextToFloat(Edit20->text().trimmed(), peso) || TryTextToFloat(Edit20->text().trimmed(), peso, u'.')))
            peso = 0;
        SetRegFloat(m_editor.sReg, QStringLiteral("Peso"), peso);
        rowsChanged(CurrentRow());
    });

    // Runs the dialog on a copy of the row. The caller's row changes only when the dialog is
    // accepted, so cancelling leaves it as it was. The dialog is reused, which is why Row and
    // Editado are set afresh before each run.
    EditRow = [this](ExercisePlanRow& row) {
        TDlgEditEjercicio& dlg = dialog();
        dlg.Row = row;
        dlg.Editado = false;
        dlg.ColocaSegunControl(BtnEjeAgregar, TAlign::alRight);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        row = dlg.Row;
        return true;
    };
}

// Defined here, where TDlgEditEjercicio is a complete type, as deleting the dialog through its
// smart pointer requires.
TPnlPlanDeEjercicios::~TPnlPlanDeEjercicios() = default;

// The dialog is built at first use and then kept. It works with this panel's catalogue, so both
// see the same exercises.
TDlgEditEjercicio& TPnlPlanDeEjercicios::dialog()
{
    if (!m_dialog)
        m_dialog = std::make_unique<TDlgEditEjercicio>(m_editor.Context().facade(), m_catalogue, &m_editor);
    return *m_dialog;
}

// Gives an index that is valid in m_rows, or -1 when nothing is selected; callers may index with
// any result from 0 up.
int TPnlPlanDeEjercicios::CurrentRow() const
{
    const int r = DbgPlanEjercicios->currentRow();
    return r >= 0 && r < int(m_rows.size()) ? r : -1;
}

void TPnlPlanDeEjercicios::Load(TDlgEditComun& editor)
{
    editor.HelpContext = 1035;
    LblFecha->setText(editor.Tra(QStringLiteral("Fecha")));
    LblPeso->setText(editor.Tra(QStringLiteral("Peso")));
    LblConsumoTitulo->setText(editor.Tra(QString::fromUtf8("Consumo medio por día de la semana")));
    editor.TraHintsAndAutoSize(BtnEjeAgregar, QString::fromUtf8("Añadir nuevo..."));
    editor.TraHintsAndAutoSize(BtnEjeEditar, QStringLiteral("Editar..."));
    editor.TraHintsAndAutoSize(BtnEjeBorrar, QStringLiteral("Eliminar..."));
    DbgPlanEjercicios->setHorizontalHeaderLabels({editor.Tra(QStringLiteral("Ejercicio")),
                                                  editor.Tra(QStringLiteral("Minutos")),
                                                  editor.Tra(QString::fromUtf8("Días")),
                                                  editor.Tra(QString::fromUtf8("Kcal/día"))});
    RecordFacade& facade = editor.Context().facade();
    // The catalogue is filled before the stored rows are read, because FilasDelPlanDeEjercicios is
    // given it to build them.
    m_catalogue.LlenarEjerciciosABS_TRV(false);
    m_rows.clear();
    if (editor.sID != QStringLiteral("0")) {
        editor.sReg = facade.GetReg(editor.sID);
        m_rows = FilasDelPlanDeEjercicios(GetRegStr(editor.sReg, QStringLiteral("Detalles")), m_catalogue,
                                          [&editor](const QString& k, const QString& d) { return editor.Tra(k, d); });
    } else {
        // A new plan starts from an empty record holding the current time and the weight
        // BuscaValor finds; it has no rows yet.
        editor.sReg.clear();
        SetRegFloat(editor.sReg, QStringLiteral("Fecha"), editor.Now());
        SetRegFloat(editor.sReg, QStringLiteral("Peso"), facade.BuscaValor(QStringLiteral("Peso"), QString(), 0, 0));
    }
    editor.GenDockDrop(EditorMode::Load);
    // Needs sReg in place, since the kcal column is worked out from its Peso. The first row is
    // selected, or none when the plan is empty.
    fillGrid(m_rows.empty() ? -1 : 0);
    // This shows the total stored in the record; it is worked out again at the first change of a
    // row or of the weight.
    LblConsumo->setText(FormatFloat(QStringLiteral("#,##0 \"kcal\""), GetRegFloat(editor.sReg, QStringLiteral("Consumo"))));
    Edit15->setFocus();
    RefitPanel(this);
}

void TPnlPlanDeEjercicios::Validate(TDlgEditComun& editor)
{
    editor.CheckDateField(Edit15);
    editor.CheckNumberField(Edit20, LblPeso->text());
    ActualizaConsumoDelPlan(editor.sReg, m_rows);
    editor.GenDockDrop(EditorMode::Validate);
}

// The edits are taken into sReg first, so that the total and the derived items rest on the final
// weight and date. Saving comes last, once sReg is complete.
void TPnlPlanDeEjercicios::Store(TDlgEditComun& editor)
{
    editor.GenDockDrop(EditorMode::Store);
    // The consumption of the weight saved, whatever was typed since the last row changed.
    ActualizaConsumoDelPlan(editor.sReg, m_rows);
    const SexoYNacimiento patient = SexoYNacimientoDelPacienteActual(editor.Context().facade());
    DerivaPlanDeEjercicios(editor.sReg, m_rows, patient.fechaNacimiento,
                           editor.Tra(QStringLiteral("Entre %.0f y %.0f p.p.m.")));
    editor.StorePatientRecord(QStringLiteral("PlanEjercicios"), true);
}

// Starts from a default row. It joins the plan only if EditRow returns true, and then becomes the
// selected one.
void TPnlPlanDeEjercicios::BtnEjeAgregarClick()
{
    ExercisePlanRow row;
    if (!EditRow || !EditRow(row))
        return;
    m_rows.push_back(row);
    rowsChanged(int(m_rows.size()) - 1);
}

void TPnlPlanDeEjercicios::BtnEjeEditarClick()
{
    const int r = CurrentRow();
    if (r < 0)
        return;
    // A copy is edited and written back on success, so a cancelled edit leaves m_rows alone.
    ExercisePlanRow row = m_rows[size_t(r)];
    if (!EditRow || !EditRow(row))
        return;
    m_rows[size_t(r)] = row;
    rowsChanged(r);
}

void TPnlPlanDeEjercicios::BtnEjeBorrarClick()
{
    const int r = CurrentRow();
    if (r < 0)
        return;
    m_rows.erase(m_rows.begin() + r);
    // The selection stays at the same index, now the row that followed, or moves to the new last
    // one. With three rows, deleting index 2 gives min(2, 1) = 1; deleting the only row gives
    // min(0, -1) = -1, no selection.
    rowsChanged(std::min(r, int(m_rows.size()) - 1));
}

// To be called after each change of m_rows or of the weight in sReg. The rows are worked out
// before the total, which is built from them, and the label and grid are drawn last from the
// results.
void TPnlPlanDeEjercicios::rowsChanged(int current)
{
    for (ExercisePlanRow& row : m_rows)
        ConsumoDeFila(row, m_catalogue);
    ActualizaConsumoDelPlan(m_editor.sReg, m_rows);
    LblConsumo->setText(FormatFloat(QStringLiteral("#,##0 \"kcal\""), GetRegFloat(m_editor.sReg, QStringLiteral("Consumo"))));
    fillGrid(current);
}

// Rebuilds all cells from m_rows, using the weight in the record, not the text of the edit; a
// weight just typed must therefore reach sReg first.
void TPnlPlanDeEjercicios::fillGrid(int current)
{
    const double peso = GetRegFloat(m_editor.sReg, QStringLiteral("Peso"));
    DbgPlanEjercicios->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const ExercisePlanRow& row = m_rows[size_t(r)];
        // The translated name is preferred, with the plain one as fallback when there is no
        // translation.
        const QString texts[4] = {row.EjercicioTraslate.isEmpty() ? row.Ejercicio : row.EjercicioTraslate,
                                  QString::number(row.Minutos), row.Dias,
                                  FormatFloat(QStringLiteral("#,##0"), row.Kcal(peso))};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so nothing
            // needs freeing here.
            DbgPlanEjercicios->setItem(r, c, item);
        }
    }
    // An index outside the rows, such as -1, leaves the table's current cell untouched.
    if (current >= 0 && current < int(m_rows.size()))
        DbgPlanEjercicios->setCurrentCell(current, 0);
}
