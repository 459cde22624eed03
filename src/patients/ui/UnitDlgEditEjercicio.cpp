#include "patients/ui/UnitDlgEditEjercicio.h"

#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/ui/MessageDlgChoice.h"
#include "shell/RecordFacade.h"
#include "patients/RecordEditorRules.h"
#include "uikit/ui/InPlaceEditor.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int ColNombre = 0;
constexpr int ColConsumo = 1;

QString ConsumoText(double v)
{
    return v == 0 ? QStringLiteral("0") : FloatToGeneralText(v);
}

} // namespace

// ---- TDlgEditEjercicios ----------------------------------------------------

TDlgEditEjercicios::TDlgEditEjercicios(RecordFacade& facade, QWidget* parent) : TPatronDlg2(parent), m_facade(facade)
{
    setObjectName(QStringLiteral("DlgEditEjercicios"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    auto* column = new QVBoxLayout(Client);
    Grd = new QTableWidget(0, 2, Client);
    Grd->setObjectName(QStringLiteral("Grd"));
    // The consumption column takes "." and "," as the decimal comma and
    // refuses a text that is no number; the name column keeps 50 characters.
    m_celdas = new CheckedCellDelegate(
        *Grd,
        [this](const QModelIndex& cell, const QString& text) {
            return cell.column() == ColConsumo && !EditorBinding::NumberTextReads(text)
                       ? Tra(QStringLiteral("No parece ser un \"NUMERO CON DECIMALES\" valido"))
                       : QString();
        },
        [this](QLineEdit& edit, const QModelIndex& cell) {
            if (cell.column() == ColConsumo)
                Point2DecimalSeparatorKeyPress(&edit);
            else
                edit.setMaxLength(50);
        });
    Grd->setItemDelegate(m_celdas);
    Grd->verticalHeader()->hide();
    Grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grd->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(Grd, 1);
    LblAyuda = new QLabel(Client);
    LblAyuda->setWordWrap(true);
    column->addWidget(LblAyuda);
    resize(520, 420);
    AskDelete = [this](const QString& title, const QString& text, const QString& buttons) {
        SetDialogAnchorFrom(Grd);
        return CallMessageDlgChoice(title, text, buttons, 2, false);
    };
    TraducirSiCambioIdioma();
}

void TDlgEditEjercicios::TraducirSiCambioIdioma()
{
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Guardar"));
    TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cancelar"));
    setWindowTitle(Tra(QStringLiteral("Ejercicios Personalizados")));
    LblAyuda->setText(
        Tra(QStringLiteral("El consumo corresponde al gasto calórico en un minuto en una persona de 100 kilos.")));
    Grd->setHorizontalHeaderLabels({Tra(QStringLiteral("Nombre")), Tra(QStringLiteral("Consumo"))});
}

void TDlgEditEjercicios::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    FormShowCatalogue();
}

void TDlgEditEjercicios::setRow(int r, const UserExerciseRow& row)
{
    auto* name = new QTableWidgetItem(row.Nombre);
    name->setData(Qt::UserRole, row.Id);
    Grd->setItem(r, ColNombre, name);
    auto* consumo = new QTableWidgetItem(ConsumoText(row.Consumo));
    consumo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Grd->setItem(r, ColConsumo, consumo);
}

void TDlgEditEjercicios::fitColumns()
{
    Grd->setColumnWidth(ColConsumo, 90);
    Grd->setColumnWidth(ColNombre, qMax(60, Grd->viewport()->width() - 90));
}

void TDlgEditEjercicios::FormShowCatalogue()
{
    const std::vector<UserExerciseRow> rows = LeeEjerciciosDeUsuario(m_facade);
    Grd->setRowCount(0);
    Grd->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        setRow(r, rows[size_t(r)]);
    fitColumns();
}

std::vector<UserExerciseRow> TDlgEditEjercicios::Rows() const
{
    std::vector<UserExerciseRow> rows;
    for (int r = 0; r < Grd->rowCount(); ++r) {
        UserExerciseRow row;
        if (QTableWidgetItem* n = Grd->item(r, ColNombre)) {
            row.Nombre = n->text();
            row.Id = n->data(Qt::UserRole).toLongLong();
        }
        if (QTableWidgetItem* c = Grd->item(r, ColConsumo))
            row.Consumo = StrToFloatAny(c->text(), 0);
        rows.push_back(row);
    }
    return rows;
}

void TDlgEditEjercicios::AddRow()
{
    const int r = Grd->rowCount();
    Grd->insertRow(r);
    setRow(r, {});
    Grd->setCurrentCell(r, ColNombre);
    Grd->editItem(Grd->item(r, ColNombre));
}

void TDlgEditEjercicios::DeleteCurrentRow()
{
    const int r = Grd->currentRow();
    if (r < 0)
        return;
    const qint64 id = Grd->item(r, ColNombre) ? Grd->item(r, ColNombre)->data(Qt::UserRole).toLongLong() : 0;
    if (id != 0) {
        const int answer = AskDelete(
            Tra(QStringLiteral("Atención")),
            Tra(QStringLiteral("El borrado de un ejercicio afectará a los \"Planes de Ejercicios\" que lo incluyan, esta "
                               "operación no es recuperable. ¿Esta seguro de continuar con el borrado?")),
            Tra(QStringLiteral("Continuar=Procede al borrado del ejercicio|Cancela=No borra el ejercicio")));
        if (answer != 1)
            return;
        m_facade.DeleteReg(QString::number(id));
    }
    Grd->removeRow(r);
    fitColumns();
}

bool TDlgEditEjercicios::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    // The grid's own keys: Insert (or Down on the last row) adds a row,
    // Ctrl+Delete deletes the current one, as a data grid does.
    if (receiver == Grd) {
        if (key->key() == Qt::Key_Insert
            || (key->key() == Qt::Key_Down && Grd->currentRow() == Grd->rowCount() - 1)) {
            AddRow();
            return true;
        }
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            DeleteCurrentRow();
            return true;
        }
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

void TDlgEditEjercicios::BtnOKClick()
{
    // A value being typed is posted into its own cell first; a refused one
    // keeps the editor open.
    if (!m_celdas->CommitOpenEditor())
        return;
    std::vector<UserExerciseRow> rows = Rows();
    const UserExerciseSave saved = GuardaEjerciciosDeUsuario(m_facade, rows);
    // Ids drawn for new rows go back into the grid, so a second OK after a
    // refusal does not write them again.
    for (int r = 0; r < Grd->rowCount() && r < int(rows.size()); ++r)
        if (QTableWidgetItem* n = Grd->item(r, ColNombre))
            n->setData(Qt::UserRole, rows[size_t(r)].Id);
    if (!saved.badColumn.isEmpty()) {
        CallBeep();
        const int col = saved.badColumn == QStringLiteral("Nombre") ? ColNombre : ColConsumo;
        CallMessageDlgChoice(Tra(QStringLiteral("Error")),
                             QStringLiteral("Invalid \"") + Grd->horizontalHeaderItem(col)->text() + u'"', QString(),
                             1, false);
        return;
    }
    TPatronDlg2::BtnOKClick();
}

// ---- TDlgEditEjercicio -----------------------------------------------------

TDlgEditEjercicio::TDlgEditEjercicio(RecordFacade& facade, ExerciseCatalogue& catalogue, QWidget* parent)
    : TPatronDlg2(parent), m_facade(facade), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("DlgEditEjercicio"));
    auto* column = new QVBoxLayout(Client);
    auto* nameRow = new QHBoxLayout;
    m_lblNombre = new QLabel(Client);
    column->addWidget(m_lblNombre);
    BtnEjercicio = new PaintedImageButton(QStringLiteral("BtnEjercicio"), Client);
    BtnEjercicio->setMinimumWidth(300);
    nameRow->addWidget(BtnEjercicio, 1);
    BtnVrEditarEjercicios = new PaintedImageButton(QStringLiteral("BtnVrEditarEjercicios"), Client);
    BtnVrEditarEjercicios->IconName = QStringLiteral("Editar");
    BtnVrEditarEjercicios->setFixedSize(44, 40);
    nameRow->addWidget(BtnVrEditarEjercicios);
    column->addLayout(nameRow);
    m_lblMinutos = new QLabel(Client);
    column->addWidget(m_lblMinutos);
    BtnMinutos = new PaintedImageButton(QStringLiteral("BtnMinutos"), Client);
    column->addWidget(BtnMinutos);
    m_lblDias = new QLabel(Client);
    column->addWidget(m_lblDias);
    auto* days = new QHBoxLayout;
    const char* const names[7] = {"BtnLunes", "BtnMartes", "BtnMiercoles", "BtnJueves",
                                  "BtnViernes", "BtnSabado", "BtnDomingo"};
    for (int d = 0; d < 7; ++d) {
        BtnDias[size_t(d)] = new PaintedImageButton(QString::fromLatin1(names[d]), Client);
        BtnDias[size_t(d)]->setMinimumSize(36, 30);
        days->addWidget(BtnDias[size_t(d)]);
        connect(BtnDias[size_t(d)], &PaintedImageButton::clicked, this, [this, d] { BtnDiaClick(d); });
    }
    days->addStretch(1);
    column->addLayout(days);
    connect(BtnEjercicio, &PaintedImageButton::clicked, this, [this] { BtnEjercicioClick(); });
    connect(BtnMinutos, &PaintedImageButton::clicked, this, [this] { BtnMinutosClick(); });
    connect(BtnVrEditarEjercicios, &PaintedImageButton::clicked, this, [this] { BtnVrEditarEjerciciosClick(); });

    ChooseFromMenu = [this](const QString& title, const QStringList& items, QWidget* anchor) {
        TDlgMenu* menu = DlgMenu();
        menu->ResetMenu();
        menu->AutoClose = true;
        for (const QString& item : items)
            menu->AddMenu(item, true, QString(), QString());
        if (anchor)
            menu->ColocaSegunControl(anchor, TAlign::alRight);
        Q_UNUSED(title);
        return menu->ExecuteListas(this);
    };
    AskText = [](const QString& title, const QString& question, QString& text) {
        return DlgEdit()->Texto(title, question, text);
    };
    ShowRefusal = [this](const QString& text) {
        CallBeep();
        CallMessageDlgChoice(Tra(QStringLiteral("Error")), text, QString(), 1, false);
    };
    ShowCatalogue = [this](TDlgEditEjercicios& dlg) {
        dlg.ColocaSegunControl(BtnVrEditarEjercicios, TAlign::alRight);
        return dlg.exec();
    };
    TraducirSiCambioIdioma();
}

TranslateWithDefault TDlgEditEjercicio::tra() const
{
    return [this](const QString& key, const QString& def) { return Tra(key, def); };
}

void TDlgEditEjercicio::TraducirSiCambioIdioma()
{
    setWindowTitle(Tra(QStringLiteral("Editar Ejercicio Físico")));
    m_lblNombre->setText(Tra(QStringLiteral("Nombre del Ejercicio Físico")));
    m_lblMinutos->setText(Tra(QStringLiteral("Minutos de cada sesión")));
    m_lblDias->setText(Tra(QStringLiteral("Días de la semana que se practica")));
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Guardar"));
    TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cancelar"));
    const QString letras = (Tra(QStringLiteral("LMXJVSD")) + QStringLiteral("XXXXXXX")).left(7);
    for (int d = 0; d < 7; ++d)
        BtnDias[size_t(d)]->SetHint(letras.mid(d, 1));
    BtnVrEditarEjercicios->SetHint(Tra(QStringLiteral("Ejercicios Personalizados")));
}

void TDlgEditEjercicio::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    MostrarFila();
}

TDlgEditEjercicios& TDlgEditEjercicio::Catalogo()
{
    if (!m_dlgCatalogo)
        m_dlgCatalogo = std::make_unique<TDlgEditEjercicios>(m_facade, this);
    return *m_dlgCatalogo;
}

void TDlgEditEjercicio::MostrarFila()
{
    const QString nombre = Row.EjercicioTraslate.isEmpty()
                               ? u'<' + Tra(QStringLiteral("vacio")) + u'>'
                               : Row.EjercicioTraslate;
    BtnEjercicio->SetHint(nombre);
    BtnMinutos->SetHint(QString::number(Row.Minutos));
    for (int d = 0; d < 7; ++d) {
        const bool on = DiaPracticado(Row.Dias, d);
        // A day that is on keeps its pressed look after the click's release.
        BtnDias[size_t(d)]->StaysPressed = on;
        BtnDias[size_t(d)]->BtnState = on ? PaintedButtonState::Pressed : PaintedButtonState::AtRest;
        BtnDias[size_t(d)]->RepaintButton();
    }
    BtnEjercicio->RepaintButton();
    BtnMinutos->RepaintButton();
}

void TDlgEditEjercicio::BtnEjercicioClick()
{
    m_catalogue.LlenarEjerciciosABS_TRV(false);
    std::vector<Exercise> builtIn;
    for (const Exercise& e : m_catalogue.rows())
        if (e.Id <= LastBuiltInExerciseId)
            builtIn.push_back(e);
    TDlgEditEjercicios& catalogo = Catalogo();
    catalogo.FormShowCatalogue();
    std::vector<Exercise> own;
    for (const UserExerciseRow& r : catalogo.Rows())
        own.push_back({r.Id, r.Nombre, r.Consumo, QString()});
    const QString personalizados = Tra(QStringLiteral("Personalizados"));
    const QStringList groups = GruposDeEjercicios(builtIn, tra(), !own.empty(), personalizados);
    const int g = ChooseFromMenu(Tra(QStringLiteral("Grupos de Ejercicios")), groups, BtnEjercicio);
    if (g <= 0 || g > groups.size())
        return;
    const QString group = groups[g - 1];
    const bool isOwn = !own.empty() && g == groups.size();
    const std::vector<Exercise> list = isOwn ? EjerciciosDelGrupo(own, QString(), tra())
                                             : EjerciciosDelGrupo(builtIn, group, tra());
    QStringList items;
    for (const Exercise& e : list)
        items << NombreDeEjercicioTraducido(tra(), e.Id, e.Nombre);
    const int k = ChooseFromMenu(group, items, BtnEjercicio);
    if (k <= 0 || k > items.size())
        return;
    // The first exercise of the list whose translated name is the one chosen.
    const std::vector<Exercise>& searched = isOwn ? own : builtIn;
    for (const Exercise& e : searched) {
        if (NombreDeEjercicioTraducido(tra(), e.Id, e.Nombre) != items[k - 1])
            continue;
        Row.IdEje = e.Id;
        Row.Ejercicio = e.Nombre;
        Row.Consumo = e.Consumo;
        Row.EjercicioTraslate = NombreDeEjercicioTraducido(tra(), e.Id, e.Nombre);
        Editado = true;
        break;
    }
    MostrarFila();
}

void TDlgEditEjercicio::BtnMinutosClick()
{
    const QStringList items = OpcionesDeMinutos(Tra(QStringLiteral("Min.")));
    const int k = ChooseFromMenu(Tra(QStringLiteral("Minutos")), items, BtnMinutos);
    if (k <= 0 || k > items.size())
        return;
    QString text = items[k - 1];
    if (k == 1) {
        text.clear();
        if (!AskText(Tra(QStringLiteral("Minutos...")),
                     Tra(QStringLiteral("Escriba el número de minutos del ejercicio")), text))
            return;
    }
    Row.Minutos = MinutosDeTexto(text);
    Editado = true;
    MostrarFila();
}

void TDlgEditEjercicio::BtnDiaClick(int d)
{
    // The days come from the line, not from the buttons' looks: a click
    // passes through the pressed look on its own before it gets here.
    std::array<bool, 7> on{};
    for (int i = 0; i < 7; ++i)
        on[size_t(i)] = DiaPracticado(Row.Dias, i);
    on[size_t(d)] = !on[size_t(d)];
    Row.Dias = DiasDeBotones(on, Tra(QStringLiteral("LMXJVSD")));
    Editado = true;
    MostrarFila();
}

void TDlgEditEjercicio::BtnVrEditarEjerciciosClick()
{
    ShowCatalogue(Catalogo());
    // New and changed exercises are offered at once.
    m_catalogue.LlenarEjerciciosABS_TRV(true);
}

void TDlgEditEjercicio::BtnOKClick()
{
    const QString refusal = RechazoDeLineaDePlan(Row);
    if (!refusal.isEmpty()) {
        ShowRefusal(Tra(refusal));
        return;
    }
    TPatronDlg2::BtnOKClick();
}
