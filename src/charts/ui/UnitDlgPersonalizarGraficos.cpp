/*
 * Edits the style of the evolution chart with a live preview, and offers the saved styles to the
 * rest of the program through a hook. The working copy is m_style: GetSetEstiloString converts
 * between it and the text in Estilo_Estilo, and the handlers change it directly. Each edit then
 * goes through AplicarCambios, which writes the text, passes it to the chart frame and marks the
 * style as changed. Loading, accepting and closing first ask ConfirmarCambiosDeEstilo what to do
 * with unsaved changes. Grid rows follow the order of m_style.campos, so rebuildGrid must run
 * whenever that list changes.
 */
#include "charts/ui/UnitDlgPersonalizarGraficos.h"

#include "charts/ChartFieldCatalogue.h"
#include "charts/FacadeRecordSource.h"
#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "core/ColourScheme.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "core/ui/PaintedButton.h"
#include "uikit/StyleFiles.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Section and key under which the name of the last style used is kept: BtnOKClick writes it and
// CargarUltimoEstilo reads it at the next showing.
const QString kSection = QStringLiteral("FrmMDI");
const QString kUltimo = QStringLiteral("UltimoGraficoEvolutivo");

// The colour column: a sample of the row's colour, a line for the line
// charts (types 0, 3 and 4) and a bar for the others.
class ColourDelegate : public QStyledItemDelegate
{
public:
    // Holds the dialog rather than a chart type, so a repaint of the grid is enough to show the
    // samples for a newly chosen type.
    ColourDelegate(const TDlgPersonalizarGraficos& dialog, QObject* parent)
        : QStyledItemDelegate(parent), m_dialog(dialog)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const QColor fondo = Palette().ColorFondo.isValid() ? Palette().ColorFondo : QColor(Qt::white);
        // The colour travels as an integer in the item's user role, where rebuildGrid puts it.
        const QColor c = ColorToQColor(TColor(index.data(Qt::UserRole).toInt()));
        p->fillRect(r, fondo);
        const int tipo = m_dialog.Estilo().tipo;
        if (tipo == 0 || tipo == 3 || tipo == 4) {
            const QColor brush = MixColor(fondo, 78, c);
            const int m = r.top() + r.height() / 2;
            const int cx = r.left() + r.width() / 2;
            p->setPen(QPen(Qt::black, 1));
            // The rectangle includes both corner points, so the line is two pixels high: in a row
            // 30 high starting at 0, m is 15 and the line covers 14 and 15. The pen does not
            // affect fillRect; it outlines just the marker drawn next.
            p->fillRect(QRect(QPoint(r.left() + 4, m - 1), QPoint(r.right() - 4, m)), brush);
            p->setBrush(brush);
            p->drawRect(QRect(cx - 3, m - 3, 5, 5));
        } else {
            p->fillRect(QRect(QPoint(r.left() + 5, r.top() + 3), QPoint(r.right() - 5, r.bottom() - 4)),
                        MixColor(c, 60, fondo));
        }
    }

private:
    const TDlgPersonalizarGraficos& m_dialog;
};

PaintedImageButton* NewButton(const QString& name, const QString& icon, QWidget* parent)
{
    auto* b = new PaintedImageButton(name, parent);
    b->IconName = icon;
    b->setFixedSize(34, 34);
    return b;
}

// These buttons get no icon; the current choice is written on them later by hint.
PaintedImageButton* NewPick(const QString& name, QWidget* parent)
{
    auto* b = new PaintedImageButton(name, parent);
    b->setMinimumHeight(30);
    b->setMinimumWidth(180);
    return b;
}

} // namespace

TDlgPersonalizarGraficos::TDlgPersonalizarGraficos(ShellContext& context, QWidget* parent)
    : TPatronDlgConEstilos(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgPersonalizarGraficos"));
    setWindowTitle(QStringLiteral("Personalizar Gráficos Evolutivos..."));
    // Must match the extension ChartStyles uses below, or styles saved here would not be listed
    // there.
    Estilo_ExtensionActual = QStringLiteral("QBG");

    auto* grid = new QGridLayout(Client);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(10);
    Label6 = new QLabel(QStringLiteral("Título:"), Client);
    TxtTitulo = new QLineEdit(Client);
    TxtTitulo->setObjectName(QStringLiteral("TxtTitulo"));
    Label3 = new QLabel(QStringLiteral("Campos:"), Client);
    Dbg = new QTableView(Client);
    Dbg->setObjectName(QStringLiteral("Dbg"));
    // With in-place editing off, a double click is left to DbgDblClick, which opens a menu or the
    // colour dialog.
    Dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    Dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    Dbg->verticalHeader()->hide();
    // Row i stands for m_style.campos[i]; the handlers use the grid row directly as an index into
    // that list.
    Cds = new QStandardItemModel(0, 2, this);
    Cds->setHorizontalHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Color")});
    Dbg->setModel(Cds);
    Dbg->setItemDelegateForColumn(1, new ColourDelegate(*this, Dbg));
    Dbg->horizontalHeader()->setStretchLastSection(false);
    Dbg->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Dbg->setColumnWidth(1, 70);
    Dbg->setMinimumSize(280, 220);

    BtnVrAnadirCampo = NewButton(QStringLiteral("BtnVrAñadirCampo"), QStringLiteral("mas"), Client);
    BtnVrQuitarCampo = NewButton(QStringLiteral("BtnVrQuitarCampo"), QStringLiteral("menos"), Client);
    BtnVrSubirCampo = NewButton(QStringLiteral("BtnVrSubirCampo"), QStringLiteral("_FlechaArriba"), Client);
    BtnVrBajarCampo = NewButton(QStringLiteral("BtnVrBajarCampo"), QStringLiteral("_FlechaAbajo"), Client);
    BtnVrAnadirCampo->SetHint(QStringLiteral("Añadir un Campo"));
    BtnVrQuitarCampo->SetHint(QStringLiteral("Quitar el Campo"));
    BtnVrSubirCampo->SetHint(QStringLiteral("Subir"));
    BtnVrBajarCampo->SetHint(QStringLiteral("Bajar"));
    auto* fieldButtons = new QVBoxLayout;
    for (PaintedImageButton* b : {BtnVrAnadirCampo, BtnVrQuitarCampo, BtnVrSubirCampo, BtnVrBajarCampo})
        fieldButtons->addWidget(b);
    fieldButtons->addStretch(1);

    CbxTipoDeGrafico = NewPick(QStringLiteral("CbxTipoDeGrafico"), Client);
    CbxEscalaHorizontal = NewPick(QStringLiteral("CbxEscalaHorizontal"), Client);
    CbxEscalaVertical = NewPick(QStringLiteral("CbxEscalaVertical"), Client);
    CbxFondoDeReferencia = new QCheckBox(QStringLiteral("Fondo de Referencia"), Client);
    CbxFondoDeReferencia->setObjectName(QStringLiteral("CbxFondoDeReferencia"));
    CbxFondoDeReferencia->setToolTip(
        QStringLiteral("Muestra los valores de referencia (si existen)\r\npara el primer campo de la lista."));
    auto* picks = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CbxTipoDeGrafico, CbxEscalaHorizontal, CbxEscalaVertical,
                                                      CbxFondoDeReferencia})
        picks->addWidget(w);
    picks->addStretch(1);

    FGE = new TFrameGraficoEvolutivo(Client);
    FGE->setObjectName(QStringLiteral("FGE"));
    FGE->setMinimumSize(420, 260);
    // The dialog owns the source through m_source; the frame is given a bare pointer to it.
    m_source = std::make_unique<FacadeRecordSource>(m_context.facade());
    FGE->setRecordSource(m_source.get());

    grid->addWidget(Label6, 0, 0);
    grid->addWidget(TxtTitulo, 0, 1, 1, 3);
    grid->addWidget(Label3, 1, 0, Qt::AlignTop);
    grid->addWidget(Dbg, 1, 1);
    grid->addLayout(fieldButtons, 1, 2);
    grid->addWidget(FGE, 1, 3);
    grid->addLayout(picks, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(1, 1);

    BtnCargar = new PaintedImageButton(QStringLiteral("BtnCargar"), ImaBottom);
    BtnCargar->IconName = QStringLiteral("_Cargar");
    BtnCargar->SetHint(QStringLiteral("Cargar|"));
    BtnGuardar = new PaintedImageButton(QStringLiteral("BtnGuardar"), ImaBottom);
    BtnGuardar->IconName = QStringLiteral("_Grabar");
    BtnGuardar->SetHint(QStringLiteral("Guardar|"));
    BtnBorrar = new PaintedImageButton(QStringLiteral("BtnBorrar"), ImaBottom);
    BtnBorrar->IconName = QStringLiteral("_Eliminar");
    BtnBorrar->SetHint(QStringLiteral("Eliminar|"));
    // Inserted at the front one after another, so they read load, save, delete from the left.
    BottomLayout()->insertWidget(0, BtnBorrar);
    BottomLayout()->insertWidget(0, BtnGuardar);
    BottomLayout()->insertWidget(0, BtnCargar);

    connect(BtnCargar, &PaintedImageButton::clicked, this, [this] { BtnCargarClick(); });
    connect(BtnGuardar, &PaintedImageButton::clicked, this, [this] { BtnGuardarClick(); });
    connect(BtnBorrar, &PaintedImageButton::clicked, this, [this] { BtnBorrarClick(); });
    connect(BtnVrAnadirCampo, &PaintedImageButton::clicked, this, [this] { BtnVrAnadirCampoClick(); });
    connect(BtnVrQuitarCampo, &PaintedImageButton::clicked, this, [this] { BtnVrQuitarCampoClick(); });
    connect(BtnVrSubirCampo, &PaintedImageButton::clicked, this, [this] { BtnVrMoverCampoClick(true); });
    connect(BtnVrBajarCampo, &PaintedImageButton::clicked, this, [this] { BtnVrMoverCampoClick(false); });
    for (PaintedImageButton* b : {CbxTipoDeGrafico, CbxEscalaHorizontal, CbxEscalaVertical})
        connect(b, &PaintedImageButton::clicked, this, [this, b] { CbxClick(b, true); });
    // Both signals, clicked here and textEdited below, come from user actions alone. Filling the
    // controls with setChecked and setText while a style loads therefore does not count as an
    // edit.
    connect(CbxFondoDeReferencia, &QCheckBox::clicked, this, [this] { AplicarCambios(); });
    connect(TxtTitulo, &QLineEdit::textEdited, this, [this] { AplicarCambios(); });
    connect(Dbg, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { DbgDblClick(i.row(), i.column()); });
    // Also fires when rebuildGrid empties the model, which resets m_row; that method saves the row
    // beforehand.
    connect(Dbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        m_row = i.row();
        updateButtons();
    });

    TimInit = new QTimer(this);
    TimInit->setSingleShot(true);
    TimInit->setInterval(1);
    // Draws the first chart once the dialog is up. AplicarCambios marks the style as changed, so
    // the mark is taken back: nothing has been edited yet.
    connect(TimInit, &QTimer::timeout, this, [this] {
        TimInit->stop();
        AplicarCambios();
        Estilo_HayCambios = false;
    });

    // The menu, the colour choice and the parameter list are replaceable callables, and their
    // callers test them for null. The entries are joined with a vertical bar, so an entry must not
    // contain one. Callers read the answer as a position counted from 1, with 0 or less meaning no
    // choice.
    Menu = [](const QString& title, const QStringList& entries, QWidget* at) {
        TDlgMenu* menu = DlgMenu();
        if (at)
            menu->ColocaSegunControl(at, TAlign::alRight);
        return menu->Execute(title, entries.join(u'|'), QString(), at ? at->window() : nullptr);
    };
    ElegirColor = [this](TColor& colour) {
        const QColor chosen = QColorDialog::getColor(ColorToQColor(colour), this);
        // A cancelled colour dialog returns an invalid colour; the caller's value then stays as it
        // was.
        if (!chosen.isValid())
            return false;
        colour = QColorToColor(chosen);
        return true;
    };
    Parametros = [this] {
        std::vector<ControlParameter> list;
        RecordFacade& facade = m_context.facade();
        const QString ids = facade.GetList(17000000, 17999999, {}, QStringLiteral("Orden"), {});
        // The list comes as ids separated by bars; skipping empty parts makes an empty list yield
        // no parameters instead of one with a blank id.
        for (const QString& id : ids.split(u'|', Qt::SkipEmptyParts)) {
            const QString reg = facade.GetReg(id);
            list.push_back({id, GetRegStr(reg, QStringLiteral("Nombre")), GetRegStr(reg, QStringLiteral("Unidad"))});
        }
        return list;
    };

    resize(900, 470);
    FormCreate();
    Estilo_HayCambios = false;
    // Fills m_style and the controls from the style text, so they agree with each other before a
    // saved style is loaded on showing.
    GetSetEstiloString(true);
}

TDlgPersonalizarGraficos::~TDlgPersonalizarGraficos() = default;

void TDlgPersonalizarGraficos::TraducirSiCambioIdioma()
{
    Cds->setHorizontalHeaderLabels({Tra(QStringLiteral("Nombre"), {}, true), Tra(QStringLiteral("Color"), {}, true)});
    // The colon is added after translation, so the lookup key is the bare word.
    Label3->setText(Tra(QStringLiteral("Campos"), {}, true) + u':');
    Label6->setText(Tra(QStringLiteral("Título"), {}, true) + u':');
    TraHintsAndAutoSize(BtnCargar, QStringLiteral("Cargar"));
    TraHintsAndAutoSize(BtnGuardar, QStringLiteral("Guardar"));
    TraHintsAndAutoSize(BtnBorrar, QStringLiteral("Eliminar"));
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Guardar"));
    TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cancelar"));
    CbxFondoDeReferencia->setText(Tra(QStringLiteral("Fondo de Referencia"), {}, true));
}

void TDlgPersonalizarGraficos::showEvent(QShowEvent* event)
{
    TPatronDlgConEstilos::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Personalizar Gráficos Evolutivos"), {}, true) + QStringLiteral("..."));
    // Loading just fills the controls; the chart itself is drawn when TimInit fires, so the timer
    // has to start after the style is in place.
    CargarUltimoEstilo();
    TimInit->start();
}

void TDlgPersonalizarGraficos::CargarUltimoEstilo()
{
    Estilo_NombreActual = m_context.appIni().ReadString(kSection, kUltimo, QString());
    // With no remembered name the text is empty too, and GetSetEstiloString reads the style from
    // that empty text.
    Estilo_Estilo = Estilo_NombreActual.isEmpty() ? QString() : Estilo_CargarEnString(Estilo_NombreActual);
    GetSetEstiloString(true);
}

// Converts in either direction: true reads the style text into m_style and the controls, false
// gathers the controls into m_style and writes the text. Both ways clear the changed mark, so a
// caller that wants it set must do so afterwards.
void TDlgPersonalizarGraficos::GetSetEstiloString(bool get)
{
    if (get) {
        // While this is set AplicarCambios returns at once, so half-filled controls cannot be
        // written back over the style being read.
        m_loading = true;
        m_style = ReadChartStyle(Estilo_Estilo, Estilo_NombreActual);
        TxtTitulo->setText(m_style.titulo);
        CbxFondoDeReferencia->setChecked(m_style.fondoDeReferencia);
        // The type goes first because it runs ApplyChartType and decides which of the other
        // controls are enabled; the scale buttons then show the resulting values.
        CbxClick(CbxTipoDeGrafico, false);
        CbxClick(CbxEscalaHorizontal, false);
        CbxClick(CbxEscalaVertical, false);
        rebuildGrid();
        m_loading = false;
    } else {
        // The title and the reference background are the two values that live in controls; type,
        // scales and fields are already in m_style, put there by their handlers.
        m_style.titulo = TxtTitulo->text();
        m_style.fondoDeReferencia = CbxFondoDeReferencia->isChecked();
        Estilo_Estilo = WriteChartStyle(m_style);
    }
    Estilo_HayCambios = false;
}

// Common end of every edit: style text, then preview, then grid. The frame works from the text,
// not from m_style, so the text has to be written first.
void TDlgPersonalizarGraficos::AplicarCambios()
{
    if (m_loading)
        return;
    GetSetEstiloString(false);
    FGE->EstiloEnString = Estilo_Estilo;
    FGE->NombreEstilo = Estilo_NombreActual;
    // Must follow GetSetEstiloString, which clears the mark.
    Estilo_HayCambios = true;
    const qint64 id = m_context.facade().IdPacienteActual();
    // Without a current patient the id is zero or less, and the frame gets an empty string.
    FGE->IdPaciente = id > 0 ? QString::number(id) : QString();
    FGE->Execute(true, true, true, true);
    // The colour samples depend on the chart type, which may just have changed.
    Dbg->viewport()->update();
}

// Gives a row that is valid as an index, or -1 when there are no fields. With three fields, a
// stored row of 5 gives 2 and a stored -1 gives 0.
int TDlgPersonalizarGraficos::FilaActual() const
{
    return m_style.campos.empty() ? -1 : std::clamp(m_row, 0, int(m_style.campos.size()) - 1);
}

void TDlgPersonalizarGraficos::SetFilaActual(int row)
{
    // Stored and followed by updateButtons explicitly, because selecting the row that is already
    // current emits no signal and a row outside the grid selects nothing.
    m_row = row;
    if (row >= 0 && row < Cds->rowCount())
        Dbg->setCurrentIndex(Cds->index(row, 0));
    updateButtons();
}

// Sorts the fields by orden and fills the grid anew from them. The sort is stable, so fields with
// the same orden keep their relative places. Indexes and references into m_style.campos may point
// at another field afterwards.
void TDlgPersonalizarGraficos::rebuildGrid()
{
    std::stable_sort(m_style.campos.begin(), m_style.campos.end(),
                     [](const ChartStyleField& a, const ChartStyleField& b) { return a.orden < b.orden; });
    // Saved before the rows go, since removing them changes m_row through the selection signal.
    const int row = m_row;
    Cds->removeRows(0, Cds->rowCount());
    for (const ChartStyleField& f : m_style.campos) {
        auto* nombre = new QStandardItem(f.texto.isEmpty() ? f.campo : f.texto);
        auto* color = new QStandardItem;
        color->setData(int(f.color), Qt::UserRole);
        Cds->appendRow({nombre, color});
    }
    // Keeps the selection at the same position, or on the last row if the list got shorter: after
    // removing the last of three, row 2 becomes row 1. An empty grid gives -1.
    SetFilaActual(std::min(row, Cds->rowCount() - 1));
}

void TDlgPersonalizarGraficos::updateButtons()
{
    const int n = int(m_style.campos.size());
    // With no fields the row is -1, which also disables the up button.
    const int row = FilaActual();
    SetBtnImaEnabled(*BtnVrQuitarCampo, n > 0);
    SetBtnImaEnabled(*BtnVrBajarCampo, n > 0 && row < n - 1);
    SetBtnImaEnabled(*BtnVrSubirCampo, row > 0);
}

// Writes the current choice on one of the three pick buttons, such as the type heading followed by
// the name of the type. A value outside its table is shown as a plain number instead of failing.
void TDlgPersonalizarGraficos::hint(PaintedImageButton* b)
{
    QString title;
    QString entry;
    if (b == CbxTipoDeGrafico) {
        title = QStringLiteral("Tipo");
        entry = TiposDeGrafico().value(m_style.tipo, QString::number(m_style.tipo));
    } else if (b == CbxEscalaHorizontal) {
        title = QStringLiteral("Eje X");
        entry = EscalasDeTiempo().value(m_style.escalaHorizontal, QString::number(m_style.escalaHorizontal));
    } else {
        title = QStringLiteral("Eje Y");
        entry = EscalasDeValores().value(m_style.escalaVertical, QString::number(m_style.escalaVertical));
    }
    b->SetHint(Tra(title, {}, true) + QStringLiteral(": ") + Tra(entry, {}, true));
    b->RepaintButton();
}

// From a user click it first offers the menu and applies the choice; in either case it then brings
// the button in line with m_style. The style loader passes false to get the second part alone,
// without a menu or a redraw.
void TDlgPersonalizarGraficos::CbxClick(PaintedImageButton* b, bool fromUser)
{
    if (fromUser && b->BtnState != PaintedButtonState::Disabled) {
        const QStringList& list = b == CbxTipoDeGrafico      ? TiposDeGrafico()
                                  : b == CbxEscalaHorizontal ? EscalasDeTiempo()
                                                             : EscalasDeValores();
        QStringList entries;
        for (const QString& e : list)
            entries << Tra(e, {}, true);
        const int k = Menu ? Menu(QString(), entries, b) : 0;
        // The menu counts from 1 and the style from 0: the second entry answers 2 and is stored as
        // 1. A dismissed menu changes nothing.
        if (k > 0) {
            int& value = b == CbxTipoDeGrafico      ? m_style.tipo
                         : b == CbxEscalaHorizontal ? m_style.escalaHorizontal
                                                    : m_style.escalaVertical;
            value = k - 1;
            b->HelpContext = k - 1;
            // Done before AplicarCambios so that the text and the preview are made from a style
            // already adapted to the new type.
            if (b == CbxTipoDeGrafico)
                ApplyChartType(m_style);
            AplicarCambios();
        }
    }
    b->HelpContext = b == CbxTipoDeGrafico      ? m_style.tipo
                     : b == CbxEscalaHorizontal ? m_style.escalaHorizontal
                                                : m_style.escalaVertical;
    hint(b);
    if (b == CbxTipoDeGrafico) {
        const ChartTypeControls c = ControlsForChartType(m_style.tipo);
        // Needed here as well for a style that has just been loaded, which does not pass through
        // the menu branch. The scale buttons are refreshed after it, from the style as it leaves
        // this call.
        ApplyChartType(m_style);
        SetBtnImaEnabled(*CbxEscalaHorizontal, c.escalaHorizontal);
        SetBtnImaEnabled(*CbxEscalaVertical, c.escalaVertical);
        CbxFondoDeReferencia->setEnabled(c.fondoDeReferencia);
        CbxEscalaHorizontal->HelpContext = m_style.escalaHorizontal;
        CbxEscalaVertical->HelpContext = m_style.escalaVertical;
        hint(CbxEscalaHorizontal);
        hint(CbxEscalaVertical);
        Dbg->viewport()->update();
    }
}

// Built anew at each call, so the names follow the current language and the parameters those now
// on record; without the Parametros callable the list of parameters is empty.
std::vector<ChartCatalogueField> TDlgPersonalizarGraficos::catalogue() const
{
    return ChartFieldCatalogue(Tra(QStringLiteral("Masa Muscular Total"), {}, true),
                               Parametros ? Parametros() : std::vector<ControlParameter>{});
}

// Asks for a group and then for a field of that group, and puts the choice into the given row.
// When adding, the row is a blank field that BtnVrAnadirCampoClick has already appended, and
// giving up at either menu must take it out again.
void TDlgPersonalizarGraficos::ElegirCampo(int row, bool adding)
{
    // The blank field has not been through AplicarCambios at this point, so removing it and
    // rebuilding the grid is enough; text and preview never knew of it.
    const auto dropAdded = [&] {
        if (adding && row >= 0 && row < int(m_style.campos.size())) {
            m_style.campos.erase(m_style.campos.begin() + row);
            rebuildGrid();
        }
    };
    QStringList groups;
    for (const QString& g : ChartCatalogueGroupNames())
        groups << Tra(g, {}, true) + QStringLiteral("...");
    const QString title = Tra(adding ? QStringLiteral("Añadir un Campo") : QStringLiteral("Modificar un Campo"), {}, true);
    const int g = Menu ? Menu(title, groups, BtnVrAnadirCampo) : 0;
    if (g <= 0 || g > ChartCatalogueGroups().size()) {
        dropAdded();
        return;
    }
    // The names shown and the group codes are parallel lists: answer 2 picks the code at position
    // 1.
    const QChar grupo = ChartCatalogueGroups().at(g - 1);
    std::vector<ChartCatalogueField> rows;
    QStringList entries;
    for (const ChartCatalogueField& f : catalogue()) {
        if (f.grupo != grupo)
            continue;
        // Kept in step with entries, so the second answer minus 1 indexes this list. The field is
        // copied because the catalogue is a temporary that ends with the loop.
        rows.push_back(f);
        entries << Tra(f.texto.isEmpty() ? f.campo : f.texto, {}, true);
    }
    const int k = Menu ? Menu(Tra(ChartCatalogueGroupHeading(grupo), {}, true), entries, BtnVrAnadirCampo) : 0;
    if (k <= 0 || k > int(rows.size()) || row < 0 || row >= int(m_style.campos.size())) {
        dropAdded();
        return;
    }
    const ChartCatalogueField& chosen = rows[size_t(k - 1)];
    // Overwritten in place with its orden untouched, so the field stays in its row when
    // rebuildGrid sorts. The reference must not be used after that sort.
    ChartStyleField& field = m_style.campos[size_t(row)];
    field.campo = chosen.campo;
    field.unidad = chosen.unidad;
    field.texto = chosen.texto.isEmpty() ? chosen.campo : Tra(chosen.texto, {}, true);
    field.color = chosen.color;
    rebuildGrid();
    SetFilaActual(row);
    AplicarCambios();
}

void TDlgPersonalizarGraficos::BtnVrAnadirCampoClick()
{
    int orden = 0;
    for (const ChartStyleField& f : m_style.campos)
        orden = std::max(orden, f.orden);
    ChartStyleField added;
    // One above the highest orden sorts the new field last: 1, 2 and 3 give 4, and an empty style
    // starts at 1. That is why the last row is the one to fill in.
    added.orden = orden + 1;
    m_style.campos.push_back(added);
    rebuildGrid();
    const int row = int(m_style.campos.size()) - 1;
    SetFilaActual(row);
    ElegirCampo(row, true);
}

void TDlgPersonalizarGraficos::BtnVrQuitarCampoClick()
{
    const int row = FilaActual();
    if (row < 0)
        return;
    // The field is identified by its orden, not by its position in the grid.
    DeleteStyleField(m_style, m_style.campos[size_t(row)].orden);
    rebuildGrid();
    AplicarCambios();
}

void TDlgPersonalizarGraficos::BtnVrMoverCampoClick(bool up)
{
    const int row = FilaActual();
    if (row < 0)
        return;
    const int orden = m_style.campos[size_t(row)].orden;
    // A false result means nothing moved, so neither the grid nor the changed mark is touched.
    if (!MoveStyleField(m_style, orden, up))
        return;
    // The selection follows the moved field, so repeated clicks keep moving it: a field with orden
    // 3 moved up is looked up as 2 after the rebuild.
    const int target = up ? orden - 1 : orden + 1;
    rebuildGrid();
    for (int i = 0; i < int(m_style.campos.size()); ++i)
        if (m_style.campos[size_t(i)].orden == target)
            SetFilaActual(i);
    AplicarCambios();
}

// A double click on the name replaces the field through the menus; one on the colour changes just
// the colour.
void TDlgPersonalizarGraficos::DbgDblClick(int row, int column)
{
    if (row < 0 || row >= int(m_style.campos.size()))
        return;
    SetFilaActual(row);
    if (column == 0) {
        ElegirCampo(row, false);
    } else if (column == 1 && ElegirColor) {
        // A copy is edited, so cancelling leaves the style alone. After a choice the grid is
        // rebuilt because each item carries its own copy of the colour.
        TColor colour = m_style.campos[size_t(row)].color;
        if (ElegirColor(colour)) {
            m_style.campos[size_t(row)].color = colour;
            rebuildGrid();
            AplicarCambios();
        }
    }
}

// Returns true when the caller may go on and false when it must stop. An unchanged style passes
// without a question.
bool TDlgPersonalizarGraficos::ConfirmarCambiosDeEstilo()
{
    if (!Estilo_HayCambios)
        return true;
    QString buttons = Tra(QStringLiteral("170"),
                          QStringLiteral("Sobreescribir=Guardar los cambios sobre el estilo actual \"%s\".|"
                                         "Renombrar=Guardar los cambios en un estilo nuevo (Se le preguntará el "
                                         "nombre).|No Guardar=Los cambios en el estilo serán desestimados.|"
                                         "Cancelar=Cancela el proceso actual sin guardar los cambios.|"),
                          true);
    // Filled in after translation, so the placeholder must survive in the translated text as well.
    buttons.replace(QStringLiteral("%s"), Estilo_NombreActual.toUpper());
    const int answer = CallMessageDlgChoice(
        Tra(QStringLiteral("Estilo cambiado"), {}, true),
        Tra(QStringLiteral("169"),
            QStringLiteral("Se ha detectado que se han realizado cambios al Estilo de Gráfico actual. ¿Que desea "
                           "hacer con los cambios?"),
            true),
        buttons, 1, false);
    // The answers follow the order of the button list, counted from 1: overwrite, rename, do not
    // save, cancel.
    switch (answer) {
    case 1:
        // A style without a name has no file to overwrite, so this answer is then treated as
        // saving under a new name.
        if (!Estilo_NombreActual.isEmpty()) {
            GetSetEstiloString(false);
            Estilo_MenuGuardar(this);
            Estilo_HayCambios = false;
            return true;
        }
        [[fallthrough]];
    case 2:
        BtnGuardarClick();
        return true;
    case 3:
        Estilo_HayCambios = false;
        return true;
    // Cancel, and any answer not listed above, stops the calling action and keeps the changed
    // mark.
    default:
        return false;
    }
}

void TDlgPersonalizarGraficos::BtnCargarClick()
{
    if (!ConfirmarCambiosDeEstilo())
        return;
    Dbg->setFocus();
    // The callback tells whether another style was taken. If so, it is read into the controls
    // before drawing, and the mark left by AplicarCambios is cleared, as a freshly loaded style
    // has no edits.
    Estilo_MenuCargar(BtnCargar, [this](bool changed) {
        if (!changed)
            return;
        GetSetEstiloString(true);
        AplicarCambios();
        Estilo_HayCambios = false;
    });
}

void TDlgPersonalizarGraficos::BtnGuardarClick()
{
    // Brings the style text up to date with the controls before the save menu opens.
    GetSetEstiloString(false);
    Estilo_MenuGuardar(BtnGuardar);
}

void TDlgPersonalizarGraficos::BtnBorrarClick()
{
    Estilo_MenuBorrar(BtnBorrar);
}

void TDlgPersonalizarGraficos::BtnOKClick()
{
    if (!ConfirmarCambiosDeEstilo())
        return;
    // An unnamed style is not remembered; the name stored earlier stays in the settings.
    if (!Estilo_NombreActual.isEmpty())
        m_context.appIni().WriteString(kSection, kUltimo, Estilo_NombreActual);
    Estilo_HayCambios = false;
    accept();
}

void TDlgPersonalizarGraficos::BtnCancelarClick()
{
    // Cleared first, so a later check finds no changes and the user is not asked about edits just
    // given up.
    Estilo_HayCambios = false;
    reject();
}

void TDlgPersonalizarGraficos::closeEvent(QCloseEvent* event)
{
    if (!ConfirmarCambiosDeEstilo()) {
        // Ignoring the event keeps the dialog open with the edits intact.
        event->ignore();
        return;
    }
    TPatronDlgConEstilos::closeEvent(event);
}

namespace {

// The saved evolution-chart styles (".QBG" files under "Recursos"), and the
// customiser that edits them.
class ChartStyles : public ChartStylesHook
{
public:
    explicit ChartStyles(ShellContext& context) : m_context(context) {}

    // Runs the editor modally and returns true however it was closed, so the result does not tell
    // whether a style was changed. A null anchor gives a dialog without a parent.
    bool customise(QWidget* anchor) override
    {
        TDlgPersonalizarGraficos dialog(m_context, anchor ? anchor->window() : nullptr);
        dialog.exec();
        return true;
    }

    QStringList styleNames() const override
    {
        return files().ObtenerLista().split(u'|', Qt::SkipEmptyParts);
    }
    QString styleContent(const QString& name) const override { return files().CargarEnString(name); }

private:
    // Made afresh for each request; no list of styles is cached here, so none has to be refreshed
    // after editing.
    static StyleFiles files() { return StyleFiles(StyleFileOperationsOfTheRun(), QStringLiteral("QBG")); }
    ShellContext& m_context;
};

} // namespace

void RegisterChartStyles(ShellContext& context)
{
    // The context takes ownership of the object and hands back a reference, so the bare pointer in
    // the hook is good for as long as the context keeps it.
    context.moduleHooks().chartStyles = &context.keep(std::make_unique<ChartStyles>(context));
}
