// The "Estilos" and "Portada" tabs of the diet report dialog: the style's
// nineteen buttons with their colour dialog and size, font and alignment
// menus, the style files chosen, saved and deleted through the template
// menu, the cover texts, the logo and the link of the cover to the user or
// the patient.

#include "reports/ui/UnitDlgImprimirDieta.h"

#include "core/RecordText.h"
#include "core/ui/DialogSupport.h"
#include "core/ui/PaintedButton.h"
#include "platform/canvas/Canvas.h"
#include "reports/DietReportCover.h"
#include "reports/ReportStyles.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "shell/ui/UnitFrmMDI.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/UnitGlobal_GR32.h"
#include "core/ColourGeometry.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QPointer>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace dietreport;

namespace {

// The rows of the style grid: label, then the keys of the columns "Fondo",
// "Texto", "Alin." and "Tam." (empty where the row has none); a font row
// has its one key in the first column.
struct FilaEstilo
{
    // Shown to the user in the first grid column; two rows share "Fuente", so the label can't
    // identify a row.
    const char* etiqueta;
    const char* claves[4];
    // Tells crearEstilos to stretch the row's single button over all four key columns.
    bool fuente;
};
// Each key is at once the button's object name, its entry in the style (ValorEstilo or
// FuenteEstilo) and, by its fourth character, its kind: "BtnCFP" is a colour, "BtnAP" an
// alignment, "BtnTTP" a size and "BtnFuentes" a font. Renaming one therefore changes how its
// button looks and acts.
const FilaEstilo kFilas[] = {
    {"Portada", {"BtnCFP", "BtnCTP", "BtnAP", "BtnTTP"}, false},
    {"Título", {"BtnCFT", "BtnCTT", "BtnAT", "BtnTTT"}, false},
    {"Fuente", {"BtnFuentes", "", "", ""}, true},
    {"Subtítulos", {"BtnCFS", "BtnCTS", "", "BtnTTS"}, false},
    {"Normal", {"", "BtnCTN", "", "BtnTTN"}, false},
    {"Mini", {"", "BtnCTM", "", "BtnTTM"}, false},
    {"Menú del Día", {"", "BtnCTD", "", "BtnTTD"}, false},
    {"Fuente", {"BtnFuentes2", "", "", ""}, true},
};

// The kind of a style button: the fourth character of its name.
QChar TipoBoton(const QString& name) { return (name + QStringLiteral("XXXXXXXX")).at(3); }

// The style keeps colours as integers with red in the low byte, so 255 is pure red and 0xFF0000
// pure blue. Bits above the lowest 24 are dropped.
QColor ColorDe(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// The reverse of ColorDe: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, which ColorDe
// turns back into the same colour. Alpha is lost.
int BgrDe(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

QLabel* NewLabel(QWidget* parent, const QString& spanish)
{
    auto* label = new QLabel(spanish, parent);
    // The Spanish source text is kept apart from the visible text, so it is still there if the
    // label is later given another one.
    label->setProperty("spanish", spanish);
    return label;
}

// The name passed here matters beyond looks: the click, paint and refresh code reads it back
// through objectName() as the style key.
PaintedImageButton* NewStyleButton(QWidget* parent, const QString& name, const QString& hint)
{
    auto* b = new PaintedImageButton(name, parent);
    b->setProperty("spanish", hint);
    b->SetHint(hint);
    // The tabs' sizing leaves these buttons at the widths their grid gives.
    b->setProperty("anchoPropio", true);
    return b;
}

// Keeps the cover and style panels filling the scroll box's area once the
// window has its size (the first tab is chosen before the window is laid out),
// never smaller than their controls need.
class PanelSizer : public QObject
{
public:
    // Filters the viewport's events rather than the box's, as the viewport's size is the area the
    // panels have to fill.
    PanelSizer(QScrollArea* box, std::initializer_list<QWidget*> panels, QObject* parent)
        : QObject(parent), m_box(box), m_viewport(box->viewport()), m_watched(box->viewport()),
          m_panels(panels.begin(), panels.end())
    {
        m_viewport->installEventFilter(this);
    }
    ~PanelSizer() override
    {
        // The viewport may be destroyed before this object; the QPointer is null by then and there
        // is no filter left to remove.
        if (m_viewport)
            m_viewport->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the viewport's own resize and show: nothing of the box (not
        // even its type) is touched for the events it sends while it, or the
        // window, is being destroyed.
        if ((event->type() != QEvent::Resize && event->type() != QEvent::Show) || watched != m_watched
            || m_box.isNull() || m_viewport.isNull())
            return false;
        // Only the visible panel is sized. A panel shown later gets its size from the next resize
        // or show of the viewport.
        for (const QPointer<QWidget>& panel : m_panels)
            if (panel && panel->isVisible()) {
                const QSize area = m_viewport->size();
                const QSize need = panel->layout() ? panel->layout()->minimumSize() : QSize();
                // The width follows the viewport and the height is the larger of the two. With an
                // area of 300 x 400 and a layout needing 520, the panel becomes 300 x 520; needing
                // 350, it stays 300 x 400. A panel without a layout takes the plain area.
                panel->setFixedSize(area.expandedTo(QSize(0, need.height())));
                // The box's content widget takes the panel's size too, so the scroll range reaches
                // the panel's end and no further.
                m_box->widget()->resize(panel->size());
            }
        // The event is only observed; returning false lets the viewport handle it as usual.
        return false;
    }

private:
    // Guarded pointers, as the box, viewport and panels can be deleted before this object, in
    // whatever order the dialog is torn down.
    QPointer<QScrollArea> m_box;
    QPointer<QWidget> m_viewport;
    const QObject* m_watched; // compared only: never used to reach the viewport
    std::vector<QPointer<QWidget>> m_panels;
};

} // namespace

// ---------------------------------------------------------------- the style tab

void TDlgImprimirDieta::crearEstilos()
{
    // The panel said it was not available until it got its controls.
    delete PnlEstilo->findChild<QLabel*>(PnlEstilo->objectName() + QStringLiteral("NoDisponible"));
    // The style gets its default values before a button exists, since painting and AplicarEstilo
    // read them from here.
    estiloDieta = EstiloDieta::Defaults(font().family());
    auto* column = new QVBoxLayout(PnlEstilo);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    BtnEstiloElegir = NewStyleButton(PnlEstilo, QStringLiteral("BtnEstiloElegir"), QStringLiteral("Estilo"));
    BtnEstiloElegir->setFixedHeight(33);
    // With true the click opens the style menu; with false the same method only refreshes the
    // caption.
    connect(BtnEstiloElegir, &PaintedImageButton::clicked, this, [this] { BtnEstiloElegirClick(true); });
    top->addWidget(BtnEstiloElegir, 1);
    BtnVrEstiloGuardar = NewStyleButton(PnlEstilo, QStringLiteral("BtnVrEstiloGuardar"), QStringLiteral("Guardar estilo"));
    BtnVrEstiloGuardar->IconName = QStringLiteral("_Guardar");
    BtnVrEstiloGuardar->setFixedSize(33, 33);
    connect(BtnVrEstiloGuardar, &PaintedImageButton::clicked, this, [this] { BtnVrEstiloGuardarClick(); });
    top->addWidget(BtnVrEstiloGuardar);
    BtnVrEstiloQuitar = NewStyleButton(PnlEstilo, QStringLiteral("BtnVrEstiloQuitar"), QStringLiteral("Eliminar Estilo"));
    BtnVrEstiloQuitar->IconName = QStringLiteral("_Eliminar");
    BtnVrEstiloQuitar->setFixedSize(33, 33);
    connect(BtnVrEstiloQuitar, &PaintedImageButton::clicked, this, [this] { BtnVrEstiloQuitarClick(); });
    top->addWidget(BtnVrEstiloQuitar);
    column->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    const char* headings[] = {"Fondo", "Texto", "Alin.", "Tam."};
    // Row 0 holds the headings and column 0 the row labels, so key column c goes to grid column c
    // + 1 and row r to grid row r + 1.
    for (int c = 0; c < 4; ++c) {
        QLabel* heading = NewLabel(PnlEstilo, QString::fromUtf8(headings[c]));
        heading->setAlignment(Qt::AlignCenter);
        heading->setObjectName(QStringLiteral("LblColumna%1").arg(c));
        grid->addWidget(heading, 0, c + 1);
        if (c == 2)
            heading->setVisible(false); // the alignment column goes without heading
    }
    std::map<QString, PaintedImageButton*> byName;
    for (int r = 0; r < int(std::size(kFilas)); ++r) {
        const FilaEstilo& fila = kFilas[r];
        grid->addWidget(NewLabel(PnlEstilo, QString::fromUtf8(fila.etiqueta)), r + 1, 0);
        for (int c = 0; c < 4; ++c) {
            // An empty key leaves its cell blank, which keeps the other buttons of the row under
            // their headings.
            const QString key = QString::fromLatin1(fila.claves[c]);
            if (key.isEmpty())
                continue;
            PaintedImageButton* b = NewStyleButton(PnlEstilo, key, QString());
            b->setFixedHeight(33);
            const QChar kind = TipoBoton(key);
            if (kind == u'C') {
                b->setFixedWidth(104);
                // The painter is stored in the very button it captures, so the captured pointer
                // lasts as long as the painter can be called.
                b->CustomPainter = [this, b](Canvas& canvas, const QColor& line, const QColor& fill) {
                    PintarBotonEstilo(b, canvas, line, fill);
                };
            } else if (kind == u'A') {
                b->setFixedWidth(40);
                b->CustomPainter = [this, b](Canvas& canvas, const QColor& line, const QColor& fill) {
                    PintarBotonEstilo(b, canvas, line, fill);
                };
            } else if (kind == u'T') {
                // Size buttons need no painter of their own: AplicarEstilo puts the number in
                // their hint.
                b->setFixedWidth(50);
            }
            connect(b, &PaintedImageButton::clicked, this, [this, b] { BtnEstiloClick(b); });
            if (fila.fuente)
                grid->addWidget(b, r + 1, 1, 1, 4);
            else
                grid->addWidget(b, r + 1, c + 1);
            byName[key] = b;
        }
    }
    grid->setColumnStretch(0, 1);
    column->addLayout(grid);
    column->addStretch(1);
    // BtnEstilo follows the order of ClavesEstilo, not that of the grid. A key there without a
    // button in kFilas makes at() throw, so the two lists must be kept in step.
    for (const QString& key : ClavesEstilo())
        BtnEstilo.push_back(byName.at(key));
    // This walks BtnEstilo and so has to come after the loop that fills it.
    AplicarEstilo();
    BtnEstiloElegirClick(false);
    // The dialog is the sizer's parent and deletes it; the sizer attaches itself to the scroll
    // box, so no pointer is kept.
    new PanelSizer(Sbx, {PnlEstilo, PnlPortada}, this);
}

// Searches by object name and returns null for an unknown key, which callers have to expect.
PaintedImageButton* TDlgImprimirDieta::BotonEstilo(const QString& clave) const
{
    for (PaintedImageButton* b : BtnEstilo)
        if (b->objectName() == clave)
            return b;
    return nullptr;
}

void TDlgImprimirDieta::PintarBotonEstilo(PaintedImageButton* b, Canvas& canvas, const QColor&, const QColor& fill)
{
    const int W = b->width(), H = b->height();
    PintaFondoBiselado(canvas, QColorToColor32(fill), kNoColour32);
    // A key without a numeric value gets its background and nothing more.
    int* valor = ValorEstilo(estiloDieta, b->objectName());
    if (!valor)
        return;
    if (TipoBoton(b->objectName()) == u'C') {
        // For a button 33 high the swatch is 21 x 21 at (5, 5) and ends at 26, leaving a gap
        // before the colour's name, which starts at 33.
        const QRectF swatch(5, 5, H - 12, H - 12);
        canvas.fillRect(swatch, ColorDe(*valor));
        canvas.strokeRect(swatch, QPen(QColor(0x7F, 0x7F, 0x7F), 1));
        canvas.drawTextInRect(QRectF(33, 0, W - 5 - 33, H), Qt::AlignLeft | Qt::AlignVCenter, NombreColor(*valor),
                              b->BtnState == PaintedButtonState::Disabled ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
    } else {
        // The vector icons are loaded on first use, so painting works whether or not something
        // else has loaded them.
        if (!DlgVectorRenders())
            CargaIconosVectoriales();
        // Here 1 means left and other values centre, matching what the alignment menu in
        // BtnEstiloClick stores.
        const QString icon = *valor == 1 ? QStringLiteral("RTF_IZQ") : QStringLiteral("RTF_CEN");
        // The icon is a square of at most 33, centred in the button: at 40 x 33 the side is 33 and
        // the left margin 3.5.
        const int side = qMin(33, qMin(W, H));
        canvas.drawImage(QRectF((W - side) / 2.0, (H - side) / 2.0, side, side), DlgVectorRenders()->Icon(icon, side, side));
    }
}

// Brings the buttons and the report's style into line with estiloDieta. Code that changes
// estiloDieta has to call this afterwards, or the dialog shows and prints the former values.
void TDlgImprimirDieta::AplicarEstilo()
{
    for (PaintedImageButton* b : BtnEstilo) {
        const QString key = b->objectName();
        if (const QString* fuente = FuenteEstilo(estiloDieta, key)) {
            b->SetHint(*fuente);
            // The hint is now a font name and not a Spanish phrase, so the text kept for
            // translation is cleared.
            b->setProperty("spanish", QVariant());
        } else if (TipoBoton(key) == u'T') {
            b->SetHint(QString::number(*ValorEstilo(estiloDieta, key)));
        }
        // The button also carries its numeric value, with 0 for keys that have none, such as the
        // fonts.
        b->HelpContext = ValorEstilo(estiloDieta, key) ? *ValorEstilo(estiloDieta, key) : 0;
        b->RepaintButton();
    }
    // estiloDieta is what the user edits; estilo is the converted copy for the report, rebuilt
    // whole each time.
    estilo = AEstiloInforme(estiloDieta);
}

void TDlgImprimirDieta::BtnEstiloElegirClick(bool menu)
{
    if (menu && BtnImaEnabled(*BtnEstiloElegir)) {
        QString file;
        // A chooser that has been set replaces the menu. Either way an empty file means nothing
        // was chosen, and the current style stays.
        if (elegirEstilo) {
            file = elegirEstilo(tMenuPlantilla::mmAbrir);
        } else {
            SharedChoiceMenus menus(m_context, this);
            file = menus.MenuPlantilla(Tra(QStringLiteral("Estilo Informe")),
                                       QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/*.QBE")),
                                       tMenuPlantilla::mmAbrir, BtnEstiloElegir);
        }
        if (!file.isEmpty()) {
            // The name must be set before loading, because CargarEstiloDieta builds its path from
            // it. Only the last extension is cut: "Azul.claro.QBE" gives "Azul.claro".
            EstiloNombre = QFileInfo(file).completeBaseName();
            CargarEstiloDieta();
        }
    }
    // Reached with or without the menu, so callers that have just changed EstiloNombre pass false
    // to update the caption, for example to "ESTILO: Azul".
    BtnEstiloElegir->SetHint(Tra(QStringLiteral("Estilo")).toUpper() + QStringLiteral(": ") + EstiloNombre);
    BtnEstiloElegir->setProperty("estilo", EstiloNombre);
    BtnEstiloElegir->RepaintButton();
}

void TDlgImprimirDieta::CargarEstiloDieta()
{
    const QString file = QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/") + EstiloNombre + QStringLiteral(".QBE"));
    // A name that would leave "Recursos" names no style.
    if (!NombreDeEstiloValido(EstiloNombre) || !QFileInfo::exists(file)) {
        // An invalid name or a missing file resets the whole style to the defaults, built on the
        // dialog's own font family.
        estiloDieta = EstiloDieta::Defaults(font().family());
    } else {
        QFile f(file);
        // An unreadable file leaves the values as they are.
        if (!f.open(QIODevice::ReadOnly))
            return;
        // Opening the file was only a test that it can be read; it is closed again before the
        // loader is given the path.
        f.close();
        // The namespace is needed: without it the call would resolve to this method, which has the
        // same name and takes no arguments.
        estiloDieta = dietreport::CargarEstiloDieta(file, font().family());
    }
    AplicarEstilo();
    // Besides the cover texts, GenChange refreshes the thumbnails, which now have to show the
    // loaded style.
    GenChange();
}

void TDlgImprimirDieta::BtnEstiloClick(PaintedImageButton* b)
{
    const QString key = b->objectName();
    const QChar kind = TipoBoton(key);
    // Shared ending of each accepted choice. It captures the dialog unguarded, so the menu
    // callbacks call it only after checking self.
    auto cambiado = [this] {
        AplicarEstilo();
        SincronizarMiniaturas();
    };
    if (kind == u'C') {
        int* valor = ValorEstilo(estiloDieta, key);
        const QColor start = ColorDe(*valor);
        const QColor chosen = elegirColor ? elegirColor(start)
                                          : QColorDialog::getColor(start, this, QString(), QColorDialog::ColorDialogOptions());
        // A cancelled colour dialog returns an invalid colour, and the style is left alone.
        if (!chosen.isValid())
            return;
        *valor = BgrDe(chosen);
        cambiado();
        return;
    }
    TDlgMenu* menu = DlgMenu();
    menu->ResetMenu();
    // The menu's answer comes through a callback, which could arrive after the dialog has been
    // deleted; the guarded pointer is null then and the callback gives up.
    QPointer<TDlgImprimirDieta> self(this);
    if (kind == u'T') {
        const QStringList sizes = TamanosDe(key);
        menu->ColocaSegunControl(b, TAlign::alRight);
        // Menu answers count from 1. With sizes 8, 10 and 12, an answer of 2 takes sizes[1] and
        // stores 10. The list is captured by value, so the answer is matched against the entries
        // that were shown.
        menu->Popup(Tra(QStringLiteral("Tamaño")), sizes.join(u'|') + u'|', QString(), [self, key, sizes, cambiado](int n) {
            // A menu closed without a choice leaves the size as it was.
            if (!self || n <= 0 || n > sizes.size())
                return;
            *ValorEstilo(self->estiloDieta, key) = sizes[n - 1].toInt();
            cambiado();
        });
    } else if (kind == u'F') {
        // The wait cursor covers only the listing of the installed fonts and is restored before
        // the menu opens.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QStringList fonts = QFontDatabase::families();
        QApplication::restoreOverrideCursor();
        menu->ColocaSegunRaton();
        menu->Popup(Tra(QStringLiteral("Fuentes")), fonts.join(u'|') + u'|', QString(), [self, key, fonts, cambiado](int n) {
            // A menu closed without a choice leaves the font as it was.
            if (!self || n <= 0 || n > fonts.size() || fonts[n - 1].isEmpty())
                return;
            *FuenteEstilo(self->estiloDieta, key) = fonts[n - 1];
            cambiado();
        });
    } else if (kind == u'A') {
        menu->ColocaSegunControl(b, TAlign::alRight);
        // The order of these two entries is part of the stored format: the answer less 1 is saved,
        // so centre gives 0 and left gives 1. Swapping them would invert the alignment.
        menu->AddMenu(Tra(QStringLiteral("Centro")), true, QStringLiteral("RTF_CEN"), QString());
        menu->AddMenu(Tra(QStringLiteral("Izquierda")), true, QStringLiteral("RTF_IZQ"), QString());
        menu->PopupListas([self, key, cambiado](int n) {
            if (!self || n < 1 || n > 2)
                return;
            *ValorEstilo(self->estiloDieta, key) = n - 1;
            cambiado();
        });
    }
}

void TDlgImprimirDieta::BtnVrEstiloGuardarClick()
{
    QString file;
    if (elegirEstilo) {
        // The chooser and the menu both get the save mode here, and both return an empty name when
        // the user backs out.
        file = elegirEstilo(tMenuPlantilla::mmGuardar);
    } else {
        SharedChoiceMenus menus(m_context, this);
        file = menus.MenuPlantilla(Tra(QStringLiteral("Estilo Informe")),
                                   QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/*.QBE")), tMenuPlantilla::mmGuardar,
                                   BtnVrEstiloGuardar);
    }
    if (file.isEmpty())
        return;
    // Only the base name of the answer is used: the style is written to "Recursos" with the .QBE
    // extension, whatever folder or extension the answer had.
    const QString name = QFileInfo(file).completeBaseName();
    const QString target = QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/") + name + QStringLiteral(".QBE"));
    // If writing fails, the style keeps its former name and nothing is registered for
    // synchronising.
    if (!dietreport::GuardarEstiloDieta(target, estiloDieta))
        return;
    m_context.facade().RegistrarFicheroParaSincro(QStringLiteral("Recursos\\") + name + QStringLiteral(".QBE"));
    // The saved style becomes the current one. Its values are already on screen, so only the
    // caption needs refreshing.
    EstiloNombre = name;
    BtnEstiloElegirClick(false);
}

void TDlgImprimirDieta::BtnVrEstiloQuitarClick()
{
    QString file;
    if (elegirEstilo) {
        file = elegirEstilo(tMenuPlantilla::mmEliminar);
    } else {
        SharedChoiceMenus menus(m_context, this);
        file = menus.MenuPlantilla(Tra(QStringLiteral("Estilo Informe")),
                                   QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/*.QBE")), tMenuPlantilla::mmEliminar,
                                   BtnVrEstiloQuitar);
    }
    if (file.isEmpty())
        return;
    // An empty file is how the deletion reaches the other computers.
    QFile f(file);
    // Opening with Truncate is what empties the file; nothing is written and the file itself stays
    // in the folder.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.close();
    m_context.facade().RegistrarFicheroParaSincro(QStringLiteral("Recursos\\") + QFileInfo(file).fileName());
    // The values shown stay; the style has no name any more.
    EstiloNombre.clear();
    // Refreshes the caption with the now empty name; no style is loaded, so the buttons don't
    // change.
    BtnEstiloElegirClick(false);
}

// ---------------------------------------------------------------- the cover tab

void TDlgImprimirDieta::crearPortada()
{
    delete PnlPortada->findChild<QLabel*>(PnlPortada->objectName() + QStringLiteral("NoDisponible"));
    auto* column = new QVBoxLayout(PnlPortada);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    auto edit = [this](const QString& name) {
        auto* e = new QLineEdit(PnlPortada);
        e->setObjectName(name);
        e->setFixedHeight(24);
        // textEdited fires for the user's typing but not for setText. That matters to
        // MostrarPortada: otherwise its first setText would make GenChange copy the boxes not yet
        // filled back over portada.
        connect(e, &QLineEdit::textEdited, this, [this] { GenChange(); });
        return e;
    };
    // Object names count from 1 and indexes from 0, so "TxtLinea8" is TxtLinea[7], the report
    // title.
    for (int i = 0; i < 8; ++i)
        TxtLinea[size_t(i)] = edit(QStringLiteral("TxtLinea%1").arg(i + 1));
    for (int i = 0; i < 5; ++i)
        TxtLinea[size_t(i)]->setText(QStringLiteral("Linea %1").arg(i + 1));
    column->addWidget(NewLabel(PnlPortada, QStringLiteral("Título Informe Portada")));
    column->addWidget(TxtLinea[7]);
    column->addSpacing(4);
    column->addWidget(NewLabel(PnlPortada, QStringLiteral("Textos de Cabecera y Portada:")));
    // Centre (5) and doctor (6) come above the five free lines; the index is the position in
    // portada.lineas, not the place on screen.
    for (int i : {5, 6, 0, 1, 2, 3, 4})
        column->addWidget(TxtLinea[size_t(i)]);
    column->addSpacing(4);
    column->addWidget(NewLabel(PnlPortada, QStringLiteral("Texto alternativo a \"Paciente\"")));
    TxtTextoAlternativoAPaciente = edit(QStringLiteral("TxtTextoAlternativoAPaciente"));
    column->addWidget(TxtTextoAlternativoAPaciente);
    column->addWidget(NewLabel(PnlPortada, QStringLiteral("Texto a pie de página")));
    TxtTextoAPieDePagina = edit(QStringLiteral("TxtTextoAPieDePagina"));
    column->addWidget(TxtTextoAPieDePagina);
    // Never laid out or shown, but still needed: MostrarPortada puts the link here and GenChange
    // reads it back, so the value survives edits to the other boxes.
    TxtLinkMenzora = edit(QStringLiteral("TxtLinkMenzora"));
    TxtLinkMenzora->hide();
    CbxImageQuality = new QComboBox(PnlPortada);
    CbxImageQuality->setObjectName(QStringLiteral("CbxImageQuality"));
    CbxImageQuality->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    // The index is set before the signal is connected, so the handler doesn't run here and the
    // matching factor is assigned by hand below.
    CbxImageQuality->setCurrentIndex(3);
    CbxImageQuality->hide();
    connect(CbxImageQuality, &QComboBox::currentIndexChanged, this, [this] { CbxImageQualityChange(); });
    FactorCalidadImagenes = 4;

    column->addSpacing(6);
    auto* logos = new QHBoxLayout;
    BtnChkUsarLogotipo = NewStyleButton(PnlPortada, QStringLiteral("BtnChkUsarLogotipo"), QStringLiteral("Mostrar Logotipo"));
    BtnChkLogoALaDerecha = NewStyleButton(PnlPortada, QStringLiteral("BtnChkLogoALaDerecha"), QStringLiteral("Logotipo a la derecha"));
    for (PaintedImageButton* b : {BtnChkUsarLogotipo, BtnChkLogoALaDerecha}) {
        b->CheckState = QStringLiteral("Off");
        b->setFixedHeight(33);
        logos->addWidget(b, 1);
    }
    // "Mostrar Logotipo" only toggles (the press does it); the other one brings the logo on with it.
    connect(BtnChkUsarLogotipo, &PaintedImageButton::clicked, this, [this] { ActualizarLogo(); });
    connect(BtnChkLogoALaDerecha, &PaintedImageButton::clicked, this, [this] { BtnChkLogoALaDerechaClick(); });
    column->addLayout(logos);
    auto* actions = new QHBoxLayout;
    BtnVrBuscarLogotipo = NewStyleButton(PnlPortada, QStringLiteral("BtnVrBuscarLogotipo"), QStringLiteral("Logotipo..."));
    BtnVrBuscarLogotipo->IconName = QStringLiteral("Logotipo");
    BtnVrVincular = NewStyleButton(PnlPortada, QStringLiteral("BtnVrVincular"), QStringLiteral("Vincular estilo..."));
    BtnVrVincular->IconName = QStringLiteral("Paciente_ID");
    BtnVrVincular->setProperty("spanish", QVariant()); // its hint tells the link's state
    for (PaintedImageButton* b : {BtnVrBuscarLogotipo, BtnVrVincular}) {
        b->setFixedHeight(33);
        actions->addWidget(b, 1);
    }
    connect(BtnVrBuscarLogotipo, &PaintedImageButton::clicked, this, [this] { BtnVrBuscarLogotipoClick(); });
    connect(BtnVrVincular, &PaintedImageButton::clicked, this, [this] { BtnVrVincularClick(true); });
    column->addLayout(actions);
    column->addStretch(1);
    // Both logo buttons start disabled; CargarGuardarPortada enables the first once it has found a
    // logo file, and ActualizarLogo then decides on the second.
    SetBtnImaEnabled(*BtnChkUsarLogotipo, false);
    SetBtnImaEnabled(*BtnChkLogoALaDerecha, false);
}

// The path depends on the link prefix, so after a link changes the prefix must be refreshed before
// this is asked.
QString TDlgImprimirDieta::FicheroLogo() const { return FicheroLogoDietas(m_context.dataRoot(), PrefijoIdVinculado); }

// Copies portada into the boxes, the opposite direction to GenChange. Code that changes portada
// directly must call this, or the next edit writes the old box texts back over it.
void TDlgImprimirDieta::MostrarPortada()
{
    for (int i = 0; i < 8; ++i)
        TxtLinea[size_t(i)]->setText(portada.lineas[i]);
    TxtTextoAlternativoAPaciente->setText(portada.textoAlternativoAPaciente);
    TxtTextoAPieDePagina->setText(portada.textoAPieDePagina);
    TxtLinkMenzora->setText(portada.linkMenzora);
}

void TDlgImprimirDieta::GenChange()
{
    // The style tab can get here through CargarEstiloDieta before crearPortada has made the boxes;
    // portada is then left untouched and only the thumbnails are refreshed.
    if (TxtLinea[0]) {
        for (int i = 0; i < 8; ++i)
            portada.lineas[i] = TxtLinea[size_t(i)]->text();
        portada.textoAlternativoAPaciente = TxtTextoAlternativoAPaciente->text();
        portada.textoAPieDePagina = TxtTextoAPieDePagina->text();
        portada.linkMenzora = TxtLinkMenzora->text();
    }
    SincronizarMiniaturas();
}

void TDlgImprimirDieta::CbxImageQualityChange()
{
    FactorCalidadImagenes = FactorCalidad(CbxImageQuality->currentIndex());
}

// Mode 1 saves the cover and other modes load it; mode 0 also works out the link again and starts
// from the default texts. A template passed in takes precedence, then the linked user's or
// patient's file, then the application's INI.
void TDlgImprimirDieta::CargarGuardarPortada(int mode, ini::IniFile* plantilla)
{
    if (mode == 0) {
        // This must come first: it sets PrefijoIdVinculado, which picks both the cover file and
        // the logo used below.
        BtnVrVincularClick(false);
        portada.lineas[7] = Tra(QStringLiteral("Informe de Dieta Personalizado"));
        portada.lineas[5] = m_context.session().Centro();
        portada.lineas[6] = m_context.session().Doctor();
    }
    // Owns the linked file's INI until the method returns; the plain pointer beside it only
    // borrows whichever INI is in use.
    std::unique_ptr<ini::IniFile> own;
    ini::IniFile* ini = plantilla;
    if (!ini && !PrefijoIdVinculado.isEmpty()) {
        const QString file = FicheroPortadaVinculada(m_context.dataRoot(), PrefijoIdVinculado);
        // The folder is created only when saving, so loading a cover leaves the disk as it is.
        if (mode == 1)
            QDir().mkpath(QFileInfo(file).absolutePath());
        own = std::make_unique<ini::IniFile>(file);
        ini = own.get();
    }
    if (!ini)
        ini = &m_context.appIni();
    // QFileInfo gives size 0 for a missing file, so a missing logo and an empty one both count as
    // not available.
    const bool disponible = QFileInfo(FicheroLogo()).size() > 0;
    PortadaDieta p;
    // The current texts and button states go in first: they are what gets saved, or what
    // LeerPortada is handed to work on.
    p.textos = portada;
    p.usarLogo = BtnChkIsOn(*BtnChkUsarLogotipo) && disponible;
    p.logoALaDerecha = BtnChkIsOn(*BtnChkLogoALaDerecha);
    p.calidadIndex = CbxImageQuality->currentIndex();
    if (mode == 1) {
        GuardarPortada(*ini, p);
        // Only a linked file is registered for synchronising, not a template or the application's
        // INI.
        if (own)
            m_context.facade().RegistrarFicheroParaSincro(QStringLiteral("Recursos\\") + PrefijoIdVinculado
                                                          + QStringLiteral("EstiloDieta.INI"));
    } else {
        LeerPortada(*ini, p, disponible);
        // portada is replaced before MostrarPortada, which fills the boxes from it.
        portada = p.textos;
        MostrarPortada();
        SetBtnChk(*BtnChkUsarLogotipo, p.usarLogo);
        SetBtnChk(*BtnChkLogoALaDerecha, p.logoALaDerecha);
        {
            // Signals are blocked so that setting the index doesn't run the combo's handler; the
            // factor is set once, just below, and also when the index hasn't changed.
            const QSignalBlocker block(CbxImageQuality);
            CbxImageQuality->setCurrentIndex(p.calidadIndex);
        }
        FactorCalidadImagenes = FactorCalidad(p.calidadIndex);
    }
    // Done after loading and saving alike: without a logo file the button is disabled and switched
    // off, even if the loaded cover asked for a logo.
    SetBtnImaEnabled(*BtnChkUsarLogotipo, disponible);
    if (!disponible)
        SetBtnChk(*BtnChkUsarLogotipo, false);
    ActualizarLogo();
}

// Callers set the state of "Mostrar Logotipo" first and then call this, which derives the other
// button's availability from it and refreshes the thumbnails.
void TDlgImprimirDieta::ActualizarLogo()
{
    // "Logotipo a la derecha" is available exactly while the logo is shown.
    SetBtnImaEnabled(*BtnChkLogoALaDerecha, BtnImaEnabled(*BtnChkUsarLogotipo) && BtnChkIsOn(*BtnChkUsarLogotipo));
    BtnChkUsarLogotipo->RepaintButton();
    BtnChkLogoALaDerecha->RepaintButton();
    SincronizarMiniaturas();
}

void TDlgImprimirDieta::BtnChkLogoALaDerechaClick()
{
    // Switching the right-hand position on also shows the logo, if there is one; switching it off
    // leaves the logo shown.
    if (BtnChkIsOn(*BtnChkLogoALaDerecha) && BtnImaEnabled(*BtnChkUsarLogotipo))
        SetBtnChk(*BtnChkUsarLogotipo, true);
    ActualizarLogo();
}

void TDlgImprimirDieta::BtnVrBuscarLogotipoClick()
{
    // This is the destination: whatever image is chosen is stored under this name, which belongs
    // to the link in force.
    const QString file = FicheroLogo();
    const QString title = ShortHint(BtnVrBuscarLogotipo->Hint());
    bool changed = false;
    if (elegirLogo) {
        changed = elegirLogo(title, file);
    } else if (auto* main = qobject_cast<TFrmMDI*>(DlgMainWindow()); main && main->Choices) {
        // The main window's own image menu is used when there is one; the plain file dialog is the
        // last resort.
        changed = main->Choices->MenuSelectImagenFile(title, file, 0);
    } else {
        const QString chosen =
            QFileDialog::getOpenFileName(this, title, QString(), QStringLiteral("JPEG (*.jpg *.jpeg *.JPG)"));
        QImage img(chosen);
        // A cancelled dialog gives an empty name and an unreadable picture a null image; in both
        // cases the existing logo is kept.
        if (!chosen.isEmpty() && !img.isNull()) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            // The picture is written again as a JPEG of quality 92, so the stored logo doesn't
            // depend on the chosen file's name or location.
            changed = img.save(file, "JPG", 92);
        }
    }
    if (changed)
        m_context.facade().RegistrarFicheroParaSincro(QStringLiteral("Recursos\\") + QFileInfo(file).fileName());
    // The file is looked at again whatever the chooser answered, so the button follows what is on
    // disk: on when there is a logo, off and disabled when there is none.
    const bool disponible = QFileInfo(file).size() > 0;
    SetBtnImaEnabled(*BtnChkUsarLogotipo, disponible);
    SetBtnChk(*BtnChkUsarLogotipo, disponible);
    ActualizarLogo();
}

// With false it only works out the link and updates the button's hint, as CargarGuardarPortada
// needs; with true it goes on to offer the menu.
void TDlgImprimirDieta::BtnVrVincularClick(bool menu)
{
    RecordFacade& facade = m_context.facade();
    const TSES& ses = m_context.session();
    const qint64 idUsuario = ses.IdUsuario;
    const qint64 idPaciente = facade.IdPacienteActual();
    // An id of 0 or below gives an empty record, so a missing user or patient simply has no link.
    QString regUsuario = idUsuario > 0 ? facade.GetReg(idUsuario) : QString();
    QString regPaciente = idPaciente > 0 ? facade.GetReg(idPaciente) : QString();
    const PatientPageState* state = m_context.moduleHooks().patientState;
    const bool empresa = state && state->EsEmpresa;
    const QString paciente = idPaciente > 0 ? facade.GetNombrePaciente(QString::number(idPaciente)).toUpper() : QString();
    const QString clave = QStringLiteral("EstiloVinculado");

    auto refrescar = [this, clave, empresa, paciente, ses](const QString& regU, qint64 idU, const QString& regP, qint64 idP) {
        // The prefix is stored here as a side effect, and the logo and cover paths follow it from
        // then on.
        PrefijoIdVinculado = PrefijoVinculo(regU, idU, regP, idP);
        // A prefix made of the patient's id and an underscore, such as "1234_" for 1234, is the
        // patient's link; another non-empty prefix is the user's.
        if (idP > 0 && PrefijoIdVinculado == QString::number(idP) + u'_')
            BtnVrVincular->SetHint(Tra(QStringLiteral("Vinculado a")) + u' '
                                   + Tra(empresa ? QStringLiteral("Empresa") : QStringLiteral("Paciente")) + QStringLiteral(": ")
                                   + paciente);
        else if (!PrefijoIdVinculado.isEmpty())
            BtnVrVincular->SetHint(Tra(QStringLiteral("Vinculado a usuario")) + QStringLiteral(": ") + ses.NombreUsuario.toUpper());
        else
            BtnVrVincular->SetHint(Tra(QStringLiteral("Vincular estilo")) + QStringLiteral("..."));
        BtnVrVincular->RepaintButton();
    };
    refrescar(regUsuario, idUsuario, regPaciente, idPaciente);
    if (!menu || BtnVrVincular->BtnState == PaintedButtonState::Disabled)
        return;

    TDlgMenu* dlg = DlgMenu();
    dlg->ResetMenu();
    dlg->ColocaSegunControl(BtnVrVincular, TAlign::alRight);
    // A copy taken when the menu opens, so unlinking acts on the link the user was shown.
    const QString prefijo = PrefijoIdVinculado;
    // A prefix starting with "11" is treated as a user link and one with "12" as a patient link.
    // The entry for the link already in force is disabled, as is one without an id.
    dlg->AddMenu(Tra(QStringLiteral("Vincular estilo al usuario")) + u' ' + ses.NombreUsuario.toUpper(),
                 !prefijo.startsWith(QLatin1String("11")) && idUsuario > 0, QString(), QString());
    dlg->AddMenu(Tra(empresa ? QStringLiteral("Vincular estilo a la empresa") : QStringLiteral("Vincular estilo al paciente")) + u' '
                     + paciente,
                 !prefijo.startsWith(QLatin1String("12")) && idPaciente > 0, QString(), QString());
    dlg->AddMenu(Tra(QStringLiteral("Desvincular estilo")), !prefijo.isEmpty(), QString(), QString());
    QPointer<TDlgImprimirDieta> self(this);
    // The callback takes copies and a guarded pointer because this method's locals may be gone
    // when the answer comes; it gets the facade again through self.
    dlg->PopupListas([self, clave, idUsuario, idPaciente, prefijo](int n) {
        if (!self || n < 1 || n > 3)
            return;
        RecordFacade& facade = self->m_context.facade();
        auto poner = [&facade, clave](qint64 id, bool on) {
            if (id <= 0)
                return;
            const QString sid = QString::number(id);
            // The record is read again just before the change, so posting it doesn't bring back
            // the text read before the menu opened. Only the link's key is altered.
            QString reg = facade.GetReg(sid);
            SetRegBool(reg, clave, on);
            facade.PostReg(sid, reg);
        };
        if (n == 1) {
            // The user link replaces a patient link.
            if (GetRegBool(idPaciente > 0 ? facade.GetReg(idPaciente) : QString(), clave, false))
                poner(idPaciente, false);
            poner(idUsuario, true);
        } else if (n == 2) {
            // The user's own flag isn't touched here; the prefix worked out afterwards from both
            // records tells which link applies.
            poner(idPaciente, true);
        } else if (prefijo.startsWith(QLatin1String("11"))) {
            // Unlinking clears only the flag of the link in force, told by the prefix; a flag on
            // the other record stays.
            poner(idUsuario, false);
        } else if (prefijo.startsWith(QLatin1String("12"))) {
            poner(idPaciente, false);
        }
        // Loading in mode 0 works out the prefix again and then reads the cover and logo that go
        // with it, so the whole tab follows the new link.
        self->CargarGuardarPortada(0);
    });
}
