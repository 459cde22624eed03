/*
 * Lets the user choose what a patient report contains and sends the result to a printer, a
 * preview, a PDF or an e-mail. GetSetEstiloString keeps the style string and the content tree in
 * step, so LlenarContenido has to fill the tree before a style is read into it. AplicarCambios
 * turns tree and check boxes into the selection, Entorno joins that selection with patient data
 * and callbacks, and Preparar runs them over one shared layout. AplicarCambios also zeroes the
 * chart quality, so an output sets Calidad after it. Header lines, logo and options are kept apart
 * from styles, in the program's INI or the linked user's.
 */
#include "reports/ui/UnitDlgPersonalizarInformes.h"
#include "reports/DietReportRules.h"
#include "reports/ui/ReportOutputs.h"

#include "patients/MedicinesSelection.h"

#include "charts/ChartContext.h"
#include "charts/FacadeRecordSource.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/RecordText.h"
#include "core/RecordTextLib.h"
#include "core/UnitModDic.h"
#include "core/ui/DialogSupport.h"
#include "core/ProcessHooks.h"
#include "charts/ui/UnitDlgGrafic.h"
#include "filepage/ui/PageSheets.h"
#include "filepage/ui/FilePageView.h"
#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "patients/AnalyserFieldReaders.h"
#include "patients/UnitModBio.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/ini/IniFile.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ui/ReportPrinting.h"
#include "reports/ui/UnitDlgVistaPrevia.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/PdfExportSettings.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/StartupModules.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/FileOutputs.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"
#include "shell/ui/UnitFrmMDI.h"
#include "uikit/StyleFiles.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace patientreport;

namespace {

// INI section for the header lines and options. The same name is used in the program's INI and in
// a linked user's own INI, so the reading and writing code does not care which of the two it has.
const QString Seccion = QStringLiteral("DlgPersonalizarInformes");

// The Spanish hint is kept as a property as well as shown, because TraducirSiCambioIdioma
// translates from that source text and not from whatever language the hint is in at the time.
PaintedImageButton* NewButton(QWidget* parent, const QString& name, const QString& hint)
{
    auto* button = new PaintedImageButton(name, parent);
    button->setProperty("spanish", hint);
    button->SetHint(hint);
    return button;
}

// Null when the main window is missing or is of another class; the callers test for that and fall
// back or skip the step.
TFrmMDI* mainWindow()
{
    return qobject_cast<TFrmMDI*>(DlgMainWindow());
}

// The position in this table is the quality number held in BtnCalidadGraficos->HelpContext and
// written to the INI: 0 is Baja, 1 Media, 2 Alta. Reordering the entries would change the meaning
// of values already stored.
const char* const Calidades[] = {"Baja", "Media", "Alta"};

} // namespace

// The controls are created before anything else touches them, and FormCreate comes last, when the
// widgets, the style extension and the timer are ready. Values are not loaded here but in
// PrepararMostrar or one of the Imprimir methods.
TDlgPersonalizarInformes::TDlgPersonalizarInformes(ShellContext& context, QWidget* parent)
    : TPatronDlgConEstilos(parent), m_context(context), m_layout(BuildPatientReportLayout())
{
    setObjectName(QStringLiteral("DlgPersonalizarInformes"));
    setWindowTitle(QStringLiteral("Personalizar Informes..."));
    SetBorderStyle(TBorderStyle::bsSizeable);
    crearControles();
    PrefijoIdUsuarioVinculado.clear();
    // Every StyleFiles object built in this dialog takes this extension, so it decides which
    // family of style files is saved, looked up and listed here.
    Estilo_ExtensionActual = QStringLiteral("QBI");
    Estilo_HayCambios = false;
    setMinimumHeight(592);
    resize(860, 640);
    // Minimum and maximum width are equal, so although the border is sizeable the user can change
    // just the height.
    setMinimumWidth(860);
    setMaximumWidth(860);
    // PrepararMostrar starts this single shot. It leaves the selection to be worked out by
    // ComprobarOpciones 10 ms later, from the event loop, once the preparation has returned.
    TimInit.setSingleShot(true);
    TimInit.setInterval(10);
    connect(&TimInit, &QTimer::timeout, this, [this] {
        TvwContenido->viewport()->update();
        ComprobarOpciones();
    });
    FormCreate();
}

TDlgPersonalizarInformes::~TDlgPersonalizarInformes() = default;

// Builds the left column of options and header lines, the right panel with the style and its
// content tree, and the output buttons at the bottom. Button clicks are wired here and end in
// ComprobarOpciones, the style menus or BtnAClick.
void TDlgPersonalizarInformes::crearControles()
{
    auto* row = new QHBoxLayout(Client);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    auto* left = new QWidget(Client);
    left->setFixedWidth(300);
    auto* l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    const auto check = [&](PaintedImageButton*& b, const char* name, const char* hint) {
        b = NewButton(left, QString::fromUtf8(name), QString::fromUtf8(hint));
        b->CheckState = QStringLiteral("Off");
        b->setFixedHeight(30);
        // The button pointer is captured by value: b refers to a member slot through a parameter
        // of the helper, which is gone by the time of a click. The state is flipped first because
        // ComprobarOpciones reads it.
        connect(b, &PaintedImageButton::clicked, this, [this, b] {
            SetBtnChk(*b, !BtnChkIsOn(*b));
            ComprobarOpciones();
        });
        return b;
    };
    l->addWidget(check(BtnChkOcultarBarraSuperior, "BtnChkOcultarBarraSuperior", "Ocultar Barra Superior"));
    {
        auto* logoRow = new QHBoxLayout;
        logoRow->addWidget(check(BtnChkUsarLogo, "BtnChkUsarLogo", "Usar Logotipo"), 1);
        BtnVrSelectLogo = NewButton(left, QStringLiteral("BtnVrSelectLogo"), QStringLiteral("Seleccionar un fichero de logotipo"));
        BtnVrSelectLogo->IconName = QStringLiteral("Logotipo");
        BtnVrSelectLogo->setFixedSize(34, 30);
        logoRow->addWidget(BtnVrSelectLogo);
        l->addLayout(logoRow);
        connect(BtnVrSelectLogo, &PaintedImageButton::clicked, this, [this] {
            // The shell's picture menu: choose, view, show in its folder, remove.
            TFrmMDI* main = mainWindow();
            bool chosen = false;
            if (main && main->Choices) {
                // The picture is written to fnLogoInforme, whose name
                // CargarGuardarEstiloSegunPrefijoDeVinculo sets according to the linked user, so a
                // linked user gets a logo of their own.
                chosen = main->Choices->MenuSelectImagenFile(Tra(ShortHint(BtnVrSelectLogo->Hint())), fnLogoInforme, 0);
            } else {
                const QString file = QFileDialog::getOpenFileName(this, Tra(ShortHint(BtnVrSelectLogo->Hint())), QString(),
                                                                  QStringLiteral("JPEG (*.jpg *.jpeg *.JPG)"));
                // A cancelled dialog gives an empty name and an unreadable file gives a null
                // image; in both cases the present logo file is left as it was.
                QImage img(file);
                if (!file.isEmpty() && !img.isNull()) {
                    QDir().mkpath(QFileInfo(fnLogoInforme).absolutePath());
                    chosen = img.save(fnLogoInforme, "JPG", 92);
                }
            }
            if (chosen)
                m_context.facade().RegistrarFicheroParaSincro(QStringLiteral("Recursos\\") + QFileInfo(fnLogoInforme).fileName());
            // The size of a missing file is 0, so this one test covers both a removed and an empty
            // logo. It runs even when nothing was chosen, which keeps the check box in step after
            // a removal from the menu.
            const bool ok = QFileInfo(fnLogoInforme).size() > 0;
            SetBtnImaEnabled(*BtnChkUsarLogo, ok);
            SetBtnChk(*BtnChkUsarLogo, ok);
            ComprobarOpciones();
        });
    }
    l->addWidget(check(BtnChkLogoDerecha, "BtnChkLogoDerecha", "Logo a la derecha"));
    l->addWidget(check(BtnChkSaltoDePagina, "BtnChkSaltoDePágina", "Salto de Página"));
    BtnCalidadGraficos = NewButton(left, QStringLiteral("BtnCalidadGráficos"), QStringLiteral("Calidad Gráfica"));
    BtnCalidadGraficos->setFixedHeight(30);
    // HelpContext serves as storage for the quality index, not for help. The starting value 2 is
    // Alta, the same default that is used when the INI has no entry.
    BtnCalidadGraficos->HelpContext = 2;
    l->addWidget(BtnCalidadGraficos);
    connect(BtnCalidadGraficos, &PaintedImageButton::clicked, this, [this] {
        TDlgMenu* menu = DlgMenu();
        menu->ColocaSegunControl(BtnCalidadGraficos, TAlign::alRight);
        QString list;
        for (const char* c : Calidades)
            list += Tra(QString::fromUtf8(c)) + u'|';
        menu->Popup(Tra(QStringLiteral("Calidad Gráfica")), list, QString(), [this](int chosen) {
            // Menu answers count from 1 and the table from 0: choosing Alta, the third entry,
            // gives 3 and stores 2. Zero or less means no choice and keeps the old quality.
            if (chosen <= 0)
                return;
            BtnCalidadGraficos->HelpContext = chosen - 1;
            actualizarHintCalidad();
        });
    });
    BtnVrVincular = NewButton(left, QStringLiteral("BtnVrVincular"), QStringLiteral("Vincular al usuario actual"));
    BtnVrVincular->setFixedHeight(30);
    l->addWidget(BtnVrVincular);
    connect(BtnVrVincular, &PaintedImageButton::clicked, this, [this] {
        const QString user = m_context.session().NombreUsuario.toUpper();
        const bool linked = !PrefijoIdUsuarioVinculado.isEmpty();
        TDlgMenu* menu = DlgMenu();
        menu->ColocaSegunControl(BtnVrVincular, TAlign::alRight);
        const QString list = Tra(QStringLiteral("Vincular estilo al usuario")) + u' ' + user + u'|'
                             + Tra(QStringLiteral("Desvincular estilo del usuario")) + u' ' + user + u'|';
        // The flags go by position with the two entries. An unlinked style gives 1|0| and a linked
        // one 0|1|, so the entry that would change the present state is the one flagged 1.
        menu->Popup(Tra(ShortHint(BtnVrVincular->Hint())), list, linked ? QStringLiteral("0|1|") : QStringLiteral("1|0|"),
                    [this](int chosen) {
                        if (chosen == 1)
                            VincularUsuario(true);
                        else if (chosen == 2)
                            VincularUsuario(false);
                    });
    });
    auto* cab = new QLabel(QStringLiteral("Cabeceras:"), left);
    cab->setObjectName(QStringLiteral("LblCabeceras"));
    l->addSpacing(8);
    l->addWidget(cab);
    // Seven edits share one array: indexes 0 and 1 are the page headers, and 2 to 6 the five cover
    // lines, which is why the second label is inserted at 2. Loading and saving rely on the same
    // split.
    for (int i = 0; i < 7; ++i) {
        if (i == 2) {
            auto* por = new QLabel(QStringLiteral("Texto Portada:"), left);
            por->setObjectName(QStringLiteral("LblTextoPortada"));
            l->addSpacing(6);
            l->addWidget(por);
        }
        TxtLinea[i] = new QLineEdit(left);
        TxtLinea[i]->setObjectName(QStringLiteral("TxtLinea") + QString::number(i + 1));
        l->addWidget(TxtLinea[i]);
    }
    l->addStretch(1);
    row->addWidget(left);

    auto* right = new QWidget(Client);
    right->setObjectName(QStringLiteral("PnlContenido"));
    right->setAutoFillBackground(true);
    auto* r = new QVBoxLayout(right);
    r->setContentsMargins(8, 8, 8, 8);
    auto* top = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Informe"), right);
    caption->setObjectName(QStringLiteral("LblInforme"));
    QFont f = caption->font();
    f.setBold(true);
    f.setPointSize(13);
    caption->setFont(f);
    top->addWidget(caption, 1);
    const auto vr = [&](PaintedImageButton*& b, const char* name, const char* hint, const char* icon) {
        b = NewButton(right, QString::fromUtf8(name), QString::fromUtf8(hint));
        b->IconName = QString::fromUtf8(icon);
        b->setFixedSize(34, 30);
        top->addWidget(b);
    };
    vr(BtnVrCargar, "BtnVrCargar", "Cargar Informe", "_Cargar");
    vr(BtnVrGuardar, "BtnVrGuardar", "Guardar", "_Guardar");
    vr(BtnVrBorrar, "BtnVrBorrar", "Eliminar", "_Eliminar");
    r->addLayout(top);
    connect(BtnVrCargar, &PaintedImageButton::clicked, this, [this] { BtnVrCargarClick(BtnVrCargar); });
    // The controls are written into the style string before the menu opens, since what gets saved
    // is Estilo_Estilo and not the widgets.
    connect(BtnVrGuardar, &PaintedImageButton::clicked, this, [this] {
        GetSetEstiloString(false);
        Estilo_MenuGuardar(BtnVrGuardar);
    });
    connect(BtnVrBorrar, &PaintedImageButton::clicked, this, [this] {
        // After a deletion the current name no longer stands for a stored style, so it is cleared;
        // a later save then has to go through the menu to get a name.
        Estilo_MenuBorrar(BtnVrBorrar, [this](bool changed) {
            if (changed)
                Estilo_NombreActual.clear();
        });
    });
    const auto cbx = [&](PaintedImageButton*& b, const char* name, const char* hint) {
        b = NewButton(right, QString::fromUtf8(name), QString::fromUtf8(hint));
        b->CheckState = QStringLiteral("Off");
        b->setFixedHeight(28);
        r->addWidget(b);
        // Unlike the options on the left, these two boxes belong to the style. A click therefore
        // also updates controles and marks the style as changed.
        connect(b, &PaintedImageButton::clicked, this, [this, b] {
            SetBtnChk(*b, !BtnChkIsOn(*b));
            controles.incluirExplicaciones = BtnChkIsOn(*BtnCbxIncluirExplicaciones);
            controles.evolutivosVertical = BtnChkIsOn(*BtnCbxEvolutivosVertical);
            ComprobarOpciones();
            Estilo_HayCambios = true;
        });
    };
    cbx(BtnCbxIncluirExplicaciones, "BtnCbxIncluirExplicaciones", "Incluir Explicaciones");
    cbx(BtnCbxEvolutivosVertical, "BtnCbxEvolutivosVertical", "Mostrar Evolutivos en Vertical");
    auto* tl = new QLabel(QStringLiteral("Título:"), right);
    tl->setObjectName(QStringLiteral("LblTitulo"));
    r->addWidget(tl);
    TxtTitulo = new QLineEdit(right);
    TxtTitulo->setObjectName(QStringLiteral("TxtTitulo"));
    r->addWidget(TxtTitulo);
    // textEdited reports typing but not setText, so loading a style into the box does not mark
    // that style as changed.
    connect(TxtTitulo, &QLineEdit::textEdited, this, [this](const QString& t) {
        controles.titulo = t;
        Estilo_HayCambios = true;
    });
    auto* cl = new QLabel(QStringLiteral("Contenido:"), right);
    cl->setObjectName(QStringLiteral("LblContenido"));
    r->addWidget(cl);
    TvwContenido = new QTreeWidget(right);
    TvwContenido->setObjectName(QStringLiteral("TvwContenido"));
    TvwContenido->setHeaderHidden(true);
    TvwContenido->setIndentation(22);
    // Without focus, and with the filter below taking the mouse presses, the tree does not handle
    // selection itself; changes of state go through ClickEntrada.
    TvwContenido->setFocusPolicy(Qt::NoFocus);
    TvwContenido->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TvwContenido->setIconSize(QSize(16, 16));
    TvwContenido->viewport()->installEventFilter(this);
    r->addWidget(TvwContenido, 1);
    row->addWidget(right, 1);

    QHBoxLayout* bar = BottomLayout();
    // The counter puts the output buttons, in this order, ahead of whatever the bottom layout
    // already holds, and the stretch after them pushes the rest to the right.
    int at = 0;
    const auto out = [&](PaintedImageButton*& b, const char* name, const char* hint, const char* icon) {
        b = NewButton(ImaBottom, QString::fromUtf8(name), QString::fromUtf8(hint));
        b->IconName = QString::fromUtf8(icon);
        BtnVrAutoSize(b);
        bar->insertWidget(at++, b);
    };
    out(BtnVrAImpresora, "BtnVrAImpresora", "Impresora", "Impresora");
    out(BtnVrPDF, "BtnVrPDF", "PDF", "PDF");
    out(BtnVrEmail, "BtnVrEmail", "Email", "Email");
    out(BtnVrATodaPantalla, "BtnVrATodaPantalla", "Previsualización", "Ojo");
    out(BtnVrWhatsApp, "BtnVrWhatsApp", "WhatsApp", "WhatsApp");
    bar->insertStretch(at, 1);
    // Stays disabled until PrepararMostrar enables it; BtnVrWhatsAppClick checks the state again
    // before acting.
    SetBtnImaEnabled(*BtnVrWhatsApp, false);
    for (PaintedImageButton* b : {BtnVrAImpresora, BtnVrPDF, BtnVrEmail, BtnVrATodaPantalla})
        connect(b, &PaintedImageButton::clicked, this, [this, b] {
            // AbortError ends an output quietly. It has to be caught here because an exception
            // must not leave a slot and pass through Qt's event loop.
            try {
                BtnAClick(b);
            } catch (const AbortError&) {
            }
        });
    connect(BtnVrWhatsApp, &PaintedImageButton::clicked, this, [this] { BtnVrWhatsAppClick(); });
}

FilePageView* TDlgPersonalizarInformes::pagina() const
{
    return CurrentFilePage(m_context);
}

// Without an open file page the index is empty, so callers can use it without a test of their own.
ElementIndex TDlgPersonalizarInformes::indice() const
{
    FilePageView* p = pagina();
    return p ? ElementIndex(p->page().elements()) : ElementIndex();
}

// Draws the small raised box that shows an entry's state: 1 green, 2 grey, 3 red. Any other state
// gives a transparent image of the same size, so captions stay aligned.
QImage TDlgPersonalizarInformes::iconoEstado(int state) const
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (state < 1 || state > 3)
        return img;
    const QColor fondo = TvwContenido->palette().color(QPalette::Base);
    const QColor color = state == 1 ? QColor(0x00, 0x80, 0x00) : state == 2 ? QColor(0x80, 0x80, 0x80) : QColor(0xFF, 0x00, 0x00);
    // Halfway between the tree's background and the state colour, which keeps the box readable on
    // light and dark styles. On white, green 0,128,0 gives 127,191,127 in whole-number division.
    const QColor mix((fondo.red() + color.red()) / 2, (fondo.green() + color.green()) / 2, (fondo.blue() + color.blue()) / 2);
    QPainter p(&img);
    const QRect box(1, 1, 14, 14);
    p.fillRect(box, mix);
    p.setPen(color.lighter(130));
    p.drawLine(box.topLeft(), box.topRight());
    p.drawLine(box.topLeft(), box.bottomLeft());
    p.setPen(color.darker(130));
    p.drawLine(box.bottomLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomRight());
    // With the visibility option on, the states also differ by shape: a cross for 3, a small
    // square for 2 and no mark for 1, so they can be told apart without colour.
    if (m_context.settings().Live().Ajustes.BtnChkMejorarVisibilidadDeColores) {
        p.setPen(Qt::black);
        if (state == 3) {
            p.drawLine(3, 3, 12, 12);
            p.drawLine(12, 3, 3, 12);
        } else if (state == 2) {
            p.drawRect(5, 5, 5, 5);
        }
    }
    return img;
}

// Rebuilds the whole widget from tree.entries, which holds the real state. Nothing is read back
// from the items, so anything that changes an entry has to change tree and then call this.
void TDlgPersonalizarInformes::refrescarArbol()
{
    TvwContenido->clear();
    std::vector<QTreeWidgetItem*> items(tree.entries.size(), nullptr);
    for (size_t i = 0; i < tree.entries.size(); ++i) {
        const ContentEntry& e = tree.entries[i];
        // Looks up a parent item that must already exist, so entries have to list parents before
        // children; a child met first would find a null slot and end up at the top level.
        QTreeWidgetItem* parent = e.parent >= 0 ? items[size_t(e.parent)] : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TvwContenido);
        item->setText(0, e.caption);
        // The entry's index travels with the item; eventFilter reads it back to tell ClickEntrada
        // which entry was hit.
        item->setData(0, Qt::UserRole, int(i));
        item->setIcon(0, QIcon(QPixmap::fromImage(iconoEstado(e.state))));
        items[i] = item;
    }
    // Expansion waits for a second pass, when the children of each item are in place.
    for (size_t i = 0; i < tree.entries.size(); ++i)
        if (tree.entries[i].expanded)
            items[i]->setExpanded(true);
    if (!items.empty())
        TvwContenido->setCurrentItem(items.front());
}

// Refills the tree for the patient page now open, from its elements and the names of the chart
// styles. The style read afterwards is applied to these entries, so the callers run this first.
void TDlgPersonalizarInformes::LlenarContenido()
{
    FilePageView* p = pagina();
    QStringList estilos;
    if (ChartStylesHook* charts = m_context.moduleHooks().chartStyles)
        estilos = charts->styleNames();
    // The caption for total muscle mass depends on the user's setting and on whether the
    // measurement came from an InBody device; Entorno works out the same name for the printed
    // values.
    const bool inBody = m_context.moduleHooks().patientState && m_context.moduleHooks().patientState->EsInBody;
    const QString mm = GetFieldNameInBody(QStringLiteral("Masa Muscular Total"), false,
                                          m_context.settings().Live().Ajustes.BtnChkUsarMasaMuscularTotal, inBody);
    tree.Llenar(p ? ElementIndex(p->page().elements()) : ElementIndex(), estilos, Tra(mm),
                [this](const QString& s) { return Tra(s); });
    refrescarArbol();
}

// With Get true, the style string is read into the tree and the controls; with false, the controls
// and tree are written to the string. Estilo_HayCambios is left alone, so each caller decides
// whether the move counts as a change.
void TDlgPersonalizarInformes::GetSetEstiloString(bool Get)
{
    if (Get) {
        tree.ReadStyle(Estilo_Estilo, controles);
        SetBtnChk(*BtnCbxEvolutivosVertical, controles.evolutivosVertical);
        SetBtnChk(*BtnCbxIncluirExplicaciones, controles.incluirExplicaciones);
        TxtTitulo->setText(controles.titulo);
        refrescarArbol();
    } else {
        controles.titulo = TxtTitulo->text();
        controles.incluirExplicaciones = BtnChkIsOn(*BtnCbxIncluirExplicaciones);
        controles.evolutivosVertical = BtnChkIsOn(*BtnCbxEvolutivosVertical);
        Estilo_Estilo = tree.WriteStyle(controles);
    }
}

// The tree changes first, since the display, the selection and the style string are all derived
// from it. At the end Estilo_Estilo already holds the new state and the style counts as changed.
void TDlgPersonalizarInformes::ClickEntrada(int index)
{
    tree.Click(index);
    refrescarArbol();
    AplicarCambios();
    GetSetEstiloString(false);
    Estilo_HayCambios = true;
}

// Takes over the mouse on the content tree: a press changes the state of an entry, and Qt's own
// selecting, expanding and collapsing do not happen. What is expanded therefore follows the
// expanded field of each entry.
bool TDlgPersonalizarInformes::eventFilter(QObject* watched, QEvent* event)
{
    if (TvwContenido && watched == TvwContenido->viewport()) {
        // The second press of a double click arrives as this event. Swallowing it makes a double
        // click count as one change of state and stops Qt from toggling the branch.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint pos = me->position().toPoint();
            // The indentation is 22 pixels, so x from 0 to 22 is the strip left of the top-level
            // entries. A press there is used up without effect; from 23 on the row's entry is
            // taken.
            if (pos.x() < 23)
                return true;
            if (QTreeWidgetItem* item = TvwContenido->itemAt(pos)) {
                const int index = item->data(0, Qt::UserRole).toInt();
                ClickEntrada(index);
            }
            return true;
        }
    }
    return TPatronDlgConEstilos::eventFilter(watched, event);
}

// Returns true when the caller may go on, that is, when there were no changes or they have been
// saved or given up. False means the user cancelled and the changes are still pending. In every
// case that returns true, Estilo_HayCambios is false.
bool TDlgPersonalizarInformes::ComprobarCambios()
{
    if (!Estilo_HayCambios)
        return true;
    // Brings Estilo_Estilo up to date first, because both ways of saving below write that string.
    GetSetEstiloString(false);
    int answer = 0;
    if (preguntarCambios) {
        answer = preguntarCambios();
    } else {
        const QString name = Estilo_NombreActual.toUpper();
        answer = CallMessageDlgChoice(
            Tra(QStringLiteral("Estilo cambiado")),
            Tra(QStringLiteral("151"),
                QStringLiteral("Se ha detectado que se han realizado cambios al Estilo de Informes actual. ¿Que desea hacer con los cambios?")),
            Tra(QStringLiteral("Sobreescribir")) + u'=' + Tra(QStringLiteral("Guardar los cambios sobre el estilo actual ")) + u'"'
                + name + QStringLiteral("\".|") + Tra(QStringLiteral("Renombrar")) + u'='
                + Tra(QStringLiteral("Guardar los cambios en un estilo nuevo (Se le preguntará el nombre).")) + u'|'
                + Tra(QStringLiteral("No Guardar")) + u'=' + Tra(QStringLiteral("Los cambios en el estilo serán desestimados.")) + u'|'
                + Tra(QStringLiteral("Cancelar")) + u'=' + Tra(QStringLiteral("Cancela el proceso actual sin guardar los cambios.")),
            1, false);
        // Cancel is brought down to 0, the same value as no answer, so both reach the final return
        // false.
        if (answer == 4)
            answer = 0;
    }
    // Overwriting needs a name. A style without one, such as after ImprimirSeccion or a deletion,
    // goes on to the save menu as if a new name had been asked for.
    if (answer == 1 && !Estilo_NombreActual.isEmpty()) {
        StyleFiles(StyleFileOperationsOfTheRun(), Estilo_ExtensionActual).Guardar(Estilo_NombreActual, Estilo_Estilo);
        Estilo_HayCambios = false;
        return true;
    }
    if (answer == 1 || answer == 2) {
        // The save menu answers later; "No" or a closed menu cancels the action,
        // so that a following load does not drop the changes.
        bool saved = false;
        QEventLoop loop;
        bool done = false;
        // The callback writes to locals by reference, which is valid because this function does
        // not return until it has been called.
        Estilo_MenuGuardar(BtnVrGuardar, [&](bool changed) {
            saved = changed;
            done = true;
            loop.quit();
        });
        // If the menu has already answered, the loop must not start: quit on a loop that is not
        // running has no lasting effect, and exec would then wait for an answer that has already
        // come.
        if (!done)
            loop.exec();
        if (saved)
            Estilo_HayCambios = false;
        return saved;
    }
    if (answer == 3) {
        Estilo_HayCambios = false;
        return true;
    }
    return false;
}

// Pending changes are settled before another style replaces them. The dialog itself as Sender
// means no menu: the style named in Estilo_NombreActual is loaded directly, as ImprimirGuardado
// and ImprimirUltimo need.
void TDlgPersonalizarInformes::BtnVrCargarClick(QObject* Sender)
{
    if (!ComprobarCambios())
        return;
    const auto after = [this](bool changed) {
        if (!changed)
            return;
        // The string goes into the controls first, as AplicarCambios reads the tree and the boxes.
        // The flag is cleared last, when controls and loaded style agree.
        GetSetEstiloString(true);
        AplicarCambios();
        Estilo_HayCambios = false;
    };
    if (Sender == this) {
        Estilo_Estilo = Estilo_CargarEnString(Estilo_NombreActual);
        after(true);
        return;
    }
    Estilo_MenuCargar(Sender, after);
}

// Works out from tree, page elements and check boxes which parts the report takes, and keeps the
// result in seleccion for Entorno. It has to run again after each change to one of those inputs.
void TDlgPersonalizarInformes::AplicarCambios()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The quality applies while an output is being made. Code that prepares one must set Calidad
    // after this call, or it would print with quality 0.
    Calidad = 0;
    SelectionInput in;
    in.tree = &tree;
    in.page = indice();
    in.saltoDePagina = BtnChkIsOn(*BtnChkSaltoDePagina);
    in.evolutivosVertical = BtnChkIsOn(*BtnCbxEvolutivosVertical);
    // Without patient state the two fields keep the defaults of SelectionInput.
    if (const PatientPageState* s = m_context.moduleHooks().patientState) {
        in.esInBody = s->EsInBody;
        in.regBioimpedancia = s->RegBioimpedancia;
    }
    seleccion = patientreport::AplicarCambios(in);
    ListaDeGraficosEvolutivos = seleccion.listaDeGraficosEvolutivos;
    // The selection can ask for the objectives elements to be drawn anew on the file page; names
    // that the page does not have are skipped.
    if (seleccion.renderObjetivos) {
        if (FilePageView* p = pagina())
            for (const char* e : {"PtEstadoActual", "PtObjetivo", "PtPlan"})
                if (PageElement* el = p->page().find(QString::fromUtf8(e)))
                    p->render(*el, 2);
    }
}

// An unlinked user works on the program's INI. For user 7, linked, the prefix is 7_ and the file
// is Recursos/7_EstiloInforme.INI under the data root.
QString TDlgPersonalizarInformes::iniSettingsFile() const
{
    if (PrefijoIdUsuarioVinculado.isEmpty())
        return m_context.appIni().fileName();
    return QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/") + PrefijoIdUsuarioVinculado
                                               + QStringLiteral("EstiloInforme.INI"));
}

// Reads from the user's record whether the style is linked, and derives the prefix that picks the
// INI and logo files. It must run before those paths are built. User id 0 has no record to link,
// so the button is disabled and the prefix emptied.
void TDlgPersonalizarInformes::RefrescarVinculo()
{
    const TSES& ses = m_context.session();
    QString reg;
    if (ses.IdUsuario != 0) {
        reg = m_context.facade().GetReg(qint64(ses.IdUsuario));
        SetBtnImaEnabled(*BtnVrVincular, true);
    } else {
        SetBtnImaEnabled(*BtnVrVincular, false);
    }
    if (ses.IdUsuario != 0 && GetRegBool(reg, QStringLiteral("EstiloVinculado"), false)) {
        BtnVrVincular->SetHint(Tra(QStringLiteral("Vinculado a")) + QStringLiteral(": ") + ses.NombreUsuario.toUpper());
        PrefijoIdUsuarioVinculado = QString::number(ses.IdUsuario) + u'_';
    } else {
        BtnVrVincular->SetHint(Tra(QStringLiteral("Vincular al usuario actual")));
        PrefijoIdUsuarioVinculado.clear();
    }
    BtnVrVincular->RepaintButton();
}

// Stores the link in the user's record and then reloads. The reload asks for the link again, so
// the form shows the header lines, options and logo of the file that now applies.
void TDlgPersonalizarInformes::VincularUsuario(bool vincular)
{
    const TSES& ses = m_context.session();
    if (ses.IdUsuario == 0)
        return;
    const QString id = QString::number(ses.IdUsuario);
    QString reg = m_context.facade().GetReg(id);
    SetRegStr(reg, QStringLiteral("EstiloVinculado"), vincular ? QStringLiteral("True") : QStringLiteral("False"));
    m_context.facade().PostReg(id, reg);
    CargarGuardarEstiloSegunPrefijoDeVinculo(false);
}

void TDlgPersonalizarInformes::actualizarHintCalidad()
{
    // The clamp keeps the table access in range whatever HelpContext holds.
    const int q = std::clamp(BtnCalidadGraficos->HelpContext, 0, 2);
    BtnCalidadGraficos->SetHint(Tra(QStringLiteral("Calidad Gráfica")) + QStringLiteral(": ") + Tra(QString::fromUtf8(Calidades[q])));
    BtnCalidadGraficos->RepaintButton();
}

// Loads or saves header lines, quality and options in the INI that matches the link. Loading
// refreshes the link first; saving keeps the prefix of the last refresh, so values go back to the
// file they came from even if the record has changed since.
void TDlgPersonalizarInformes::CargarGuardarEstiloSegunPrefijoDeVinculo(bool EsGuardar)
{
    if (!EsGuardar)
        RefrescarVinculo();
    fnLogoInforme = QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/") + PrefijoIdUsuarioVinculado
                                                        + QStringLiteral("LogoInformes.JPG"));
    const bool linked = !PrefijoIdUsuarioVinculado.isEmpty();
    // own keeps the linked user's INI alive until the method ends, while ini points to whichever
    // file applies; the program's INI is borrowed and not owned here.
    std::unique_ptr<ini::IniFile> own;
    ini::IniFile* ini = &m_context.appIni();
    if (linked) {
        QDir().mkpath(QFileInfo(iniSettingsFile()).absolutePath());
        own = std::make_unique<ini::IniFile>(iniSettingsFile());
        ini = own.get();
        // Registered on loading as well as on saving, so the linked file is known to the
        // synchronisation from its first use.
        m_context.facade().RegistrarFicheroParaSincro(QStringLiteral("Recursos\\") + PrefijoIdUsuarioVinculado
                                                      + QStringLiteral("EstiloInforme.INI"));
    }
    const auto& inst = m_context.settings().Live().Instalacion;
    // Keys and buttons are matched by position, so both arrays must be extended together. The
    // accented key has to stay as it is or values stored under it would no longer be found.
    const QStringList checks = {QStringLiteral("BtnChkOcultarBarraSuperior"), QStringLiteral("BtnChkUsarLogo"),
                                QStringLiteral("BtnChkLogoDerecha"), QStringLiteral("BtnChkSaltoDePágina")};
    PaintedImageButton* const buttons[] = {BtnChkOcultarBarraSuperior, BtnChkUsarLogo, BtnChkLogoDerecha, BtnChkSaltoDePagina};
    if (!EsGuardar) {
        // Without a stored value, the two headers start with the centre and the doctor from the
        // installation settings.
        TxtLinea[0]->setText(ini->ReadString(Seccion, QStringLiteral("TxtLinea1"), inst.Centro));
        TxtLinea[1]->setText(ini->ReadString(Seccion, QStringLiteral("TxtLinea2"), inst.Doctor));
        const QStringList portada = SepararLineasPortada(
            ini->ReadString(Seccion, QStringLiteral("TxtTextoPortada"), QStringLiteral("Linea1<cr>Linea2<cr>Linea3")));
        // value(i) gives an empty string past the end of the list, so a cover text of fewer than
        // five lines clears the remaining edits instead of leaving old text in them.
        for (int i = 0; i < 5; ++i)
            TxtLinea[i + 2]->setText(portada.value(i));
        // A number outside the table, for example 5 from an edited file, is brought back to 2.
        BtnCalidadGraficos->HelpContext = std::clamp(ini->ReadInteger(Seccion, QStringLiteral("BtnCalidadGráficos"), 2), 0, 2);
        actualizarHintCalidad();
        for (int i = 0; i < 4; ++i)
            SetBtnChk(*buttons[i], ini->ReadBool(Seccion, checks[i], false));
    } else {
        ini->WriteString(Seccion, QStringLiteral("TxtLinea1"), TxtLinea[0]->text());
        ini->WriteString(Seccion, QStringLiteral("TxtLinea2"), TxtLinea[1]->text());
        QStringList portada;
        for (int i = 2; i < 7; ++i)
            portada << TxtLinea[i]->text();
        ini->WriteString(Seccion, QStringLiteral("TxtTextoPortada"), UnirLineasPortada(portada));
        ini->WriteInteger(Seccion, QStringLiteral("BtnCalidadGráficos"), BtnCalidadGraficos->HelpContext);
        for (int i = 0; i < 4; ++i)
            ini->WriteBool(Seccion, checks[i], BtnChkIsOn(*buttons[i]));
    }
    // The INI may say that the logo is used although its file is gone, so the file has the last
    // word. Placing the logo on the right makes sense just while a logo is in use.
    const bool logo = QFileInfo(fnLogoInforme).size() > 0;
    SetBtnImaEnabled(*BtnChkUsarLogo, logo);
    if (!logo)
        SetBtnChk(*BtnChkUsarLogo, false);
    SetBtnImaEnabled(*BtnChkLogoDerecha, BtnChkIsOn(*BtnChkUsarLogo));
}

// Common end of the option clicks and of the start timer: it brings the logo boxes in line with
// the file on disk and then recomputes the selection.
void TDlgPersonalizarInformes::ComprobarOpciones()
{
    if (QFileInfo(fnLogoInforme).size() <= 0) {
        SetBtnImaEnabled(*BtnChkUsarLogo, false);
        SetBtnChk(*BtnChkUsarLogo, false);
    }
    SetBtnImaEnabled(*BtnChkLogoDerecha, BtnChkIsOn(*BtnChkUsarLogo));
    AplicarCambios();
}

// Readies the dialog for the user. The order matters: the link decides which INI is read, the tree
// must be filled before the style is applied to it, and the timer starts once the controls have
// their values.
void TDlgPersonalizarInformes::PrepararMostrar()
{
    FormShow();
    RefrescarVinculo();
    SetBtnImaEnabled(*BtnVrWhatsApp, true);
    TraducirSiCambioIdioma();
    LlenarContenido();
    CargarGuardarEstiloSegunPrefijoDeVinculo(false);
    // The dialog opens with the style printed or accepted last, which BtnOKClick and
    // ImprimirGuardado record under this key.
    Estilo_NombreActual = m_context.appIni().ReadString(QStringLiteral("Last"), QStringLiteral("InformeImpreso"), QString());
    Estilo_Estilo = Estilo_CargarEnString(Estilo_NombreActual);
    GetSetEstiloString(true);
    TimInit.start();
}

void TDlgPersonalizarInformes::TraducirSiCambioIdioma()
{
    const QString idioma = m_context.dictionary().Idioma;
    if (idioma == UltimoIdiomaEnEsteForm)
        return;
    UltimoIdiomaEnEsteForm = idioma;
    setWindowTitle(Tra(QStringLiteral("Personalizar Informes")) + QStringLiteral("..."));
    for (PaintedImageButton* b : findChildren<PaintedImageButton*>()) {
        const QString spanish = b->property("spanish").toString();
        // These two hints carry a state, the quality or the linked user, so a plain translation
        // would wipe it out. PrepararMostrar rebuilds both afterwards, when it loads the settings.
        if (!spanish.isEmpty() && b != BtnCalidadGraficos && b != BtnVrVincular)
            b->SetHint(Tra(spanish));
    }
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().startsWith(QStringLiteral("Lbl")))
            l->setText(Tra(l->text()));
}

// Collects what a run needs: values read now, pointers into the tree and the page's data sets, and
// callbacks the report calls when it reaches a part. The callbacks hold this dialog and the page
// by pointer, so the result must not be used after either is gone.
RunEnv TDlgPersonalizarInformes::Entorno()
{
    RunEnv env;
    FilePageView* page = pagina();
    const PatientPageState* s = m_context.moduleHooks().patientState;
    RecordFacade& facade = m_context.facade();
    const auto tra = [this](const QString& t) { return Tra(t); };
    ValueEnv& v = env.values;
    v.tra = tra;
    v.hoy = NowLocal();
    v.nombrePaciente = facade.NombrePaciente;
    v.titulo = TituloImpreso(TxtTitulo->text(), tra);
    for (int i = 0; i < 7; ++i)
        v.lineas[i] = TxtLinea[i]->text();
    v.practica = m_context.settings().Live().Instalacion.Centro;
    v.usarGrasaDir = UsarGrasaDeportiva(m_context.appIni());
    // Medicine names from the interaction bank's drugs, read when the report asks.
    v.medicamento = NombreDeMedicamento(m_context.moduleTable<InteractionDrugsLink>());
    const bool inBody = s && s->EsInBody;
    v.nombreMasaMuscular = Tra(GetFieldNameInBody(QStringLiteral("Masa Muscular Total"), false,
                                                  m_context.settings().Live().Ajustes.BtnChkUsarMasaMuscularTotal, inBody));
    if (s) {
        v.regBioimpedancia = s->RegBioimpedancia;
        v.regFichaPaciente = s->RegFichaPaciente;
        v.regPlanDeEjercicios = s->RegPlanDeEjercicios;
        v.nacimiento = s->Ficha_FechaEnQueNacio;
        v.fechaRegistroSel = s->FechaRegistroSel;
        v.masculino = s->Ficha_EsMasculino;
        v.saldo = s->Caja_Saldo;
        env.regAntropometria = s->RegAntropometria;
        // Pairs the names by which the report asks for a record with the patient's current
        // records. Without patient state the list stays as RunEnv makes it.
        env.registros = {{QStringLiteral("ControlDePeso"), s->RegControlDePeso},
                         {QStringLiteral("Calorimetria"), s->RegCalorimetria},
                         {QStringLiteral("Bio"), s->RegBioimpedancia},
                         {QStringLiteral("Percentiles"), s->RegOrigenPercentiles},
                         {QStringLiteral("Objetivos"), s->RegPlanDeObjetivos},
                         {QStringLiteral("Antropometria"), s->RegAntropometria},
                         {QStringLiteral("Riesgo"), s->RegRiesgo},
                         {QStringLiteral("Ejercicios"), s->RegPlanDeEjercicios},
                         {QStringLiteral("Valores"), s->RegValores}};
    }
    env.tree = &tree;
    env.page = indice();
    // A copy of the last result of AplicarCambios, so a change of tree or boxes without that call
    // would not be reflected here.
    env.selection = seleccion;
    RunOptions& o = env.options;
    o.ocultarBarraSuperior = BtnChkIsOn(*BtnChkOcultarBarraSuperior);
    o.usarLogo = BtnChkIsOn(*BtnChkUsarLogo);
    o.logoDerecha = BtnChkIsOn(*BtnChkLogoDerecha);
    o.incluirExplicaciones = BtnChkIsOn(*BtnCbxIncluirExplicaciones);
    o.evolutivosVertical = BtnChkIsOn(*BtnCbxEvolutivosVertical);
    // Zero unless the caller has set it for the output in progress; BtnAClick and ImprimirUltimo
    // do so before preparing.
    o.calidad = Calidad;
    // The file is read just when the logo is wanted; otherwise the image stays null.
    if (o.usarLogo)
        o.logo = QImage(fnLogoInforme);
    o.privilegioF = m_context.session().TienePrivilegios(QStringLiteral("F"));
    env.traDef = [this](const QString& key, const QString& def) { return Tra(key, def, true); };
    env.buscaValor = [&facade](const QString& item) { return facade.BuscaValor(item, QString(), 0, 0); };
    env.filaOculta = [this](const QString& fila) {
        return m_context.appIni().ReadBool(QStringLiteral("TDD"), QStringLiteral("Ocultar_") + fila, false);
    };
    if (page) {
        PageSheets& hojas = page->hojas();
        // The data table is filled when its element is available but not showing, since the page
        // need not have filled it then, and in any case when it is still empty.
        if (env.page.available(QStringLiteral("TiTablaDeDatos")) && !env.page.visible(QStringLiteral("PtTablaDeDatos")))
            hojas.LlenarTablaDeDatosTRV();
        if (hojas.CdsTablaDeDatos().isEmpty())
            hojas.LlenarTablaDeDatosTRV();
        // These are addresses of the page's own data sets, not copies, so the report sees their
        // content at the time it reads them.
        env.tabla = &hojas.CdsTablaDeDatos();
        env.caja = &hojas.CdsCajaDataSet();
        env.citas = &hojas.CdsCitasDataSet();
        env.adjuntos = &hojas.CdsAdjuntosDataSet();
        env.caracteristicas = &hojas.CdsCaracteristicasDataSet();
        env.carFitness = &hojas.CdsCarFitnessDataSet();
        v.notasPublicas = hojas.Notas(false, false);
        v.notasPrivadas = hojas.Notas(true, false);
        v.condicionesDieta = [page] { return page->hojas().CondicionesDietaStr; };
        env.elemento = [page](const QString& name, const QSize& size, int escala, const QString& grafico) {
            return page->RenderZoom(name, size, escala, grafico);
        };
        env.estiloActual = page->evolutionChartStyle();
    }
    // The file page's chart has no style until one is opened: the current
    // chart is then the one the file page opens by default, the last chosen
    // or else the first style.
    if (env.estiloActual.isEmpty())
        if (ChartStylesHook* charts = m_context.moduleHooks().chartStyles) {
            const QStringList names = charts->styleNames();
            const QString name = m_context.appIni().ReadString(QStringLiteral("FrmMDI"), QStringLiteral("UltimoGraficoEvolutivo"),
                                                               names.isEmpty() ? QString() : names.first());
            env.estiloActual = charts->styleContent(name);
        }
    // The patient's id is fixed at this point and captured by value, so the charts of a run stay
    // with the patient for whom it was prepared.
    const QString idPaciente = QString::number(facade.IdPacienteActual());
    // Draws one evolution chart off screen, on white with black text so that it suits paper.
    // Record source and canvas live just for the call; the finished image is moved out of the
    // canvas.
    env.evolutivo = [this, idPaciente](const QString& estilo, const QSize& size, int escala, bool valores) {
        EvolutionChart g;
        g.EstiloEnString = estilo;
        g.IdPaciente = idPaciente;
        g.ImageSize = size;
        g.Scale = escala;
        g.ImageColour = Qt::white;
        g.ColorFondo = Qt::white;
        g.ColorLinea = QColor(0x80, 0x80, 0x80);
        g.FontColour = Qt::black;
        // The dialog's family at the chart's own size, as the file page's
        // chart takes it (the dialog's font may be set in pixels, which has no point size).
        g.ChartFont.setFamily(font().family());
        g.ValoresEnEje = valores;
        g.Tra = [this](const QString& t) { return Tra(t); };
        g.TraFecha = [](const QString& f, TDateTime d) { return FormatDateTime(f, d); };
        g.Clock = [] { return NowLocal(); };
        FacadeRecordSource source(m_context.facade());
        ImageCanvas canvas(size);
        g.Execute(true, true, true, &source, &canvas);
        return canvas.takeImage();
    };
    env.estiloGrafico = [this](const QString& name) {
        ChartStylesHook* charts = m_context.moduleHooks().chartStyles;
        return charts ? charts->styleContent(name) : QString();
    };
    env.foto = [this, &facade]() {
        QByteArray bytes;
        DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
        const QString path = facade.GetPathAdjuntosWID(QString()) + QStringLiteral("FotoFicha.jpg");
        // Each test guards the next: the hook must be there, the file must exist and its bytes
        // must load. If one fails, the photo is a null image.
        if (files && files->fileExists(path, true) && files->cargaFicheroBytes(path, bytes))
            return QImage::fromData(bytes);
        return QImage();
    };
    env.tipologia = [this](const QString& name) {
        return QImage(QDir(m_context.dataRoot()).filePath(QStringLiteral("Ibody/") + name + QStringLiteral(".bmp")));
    };
    return env;
}

// Starts each output with a fresh run, so the current state of the controls is picked up. The new
// run is built before the assignment destroys the previous one, and both work on the same
// m_layout.
report::PreparedReport TDlgPersonalizarInformes::Preparar()
{
    m_run = std::make_unique<PatientReportRun>(*m_layout, Entorno());
    m_run->Aplicar();
    return m_run->Preparar();
}

report::PdfOptions TDlgPersonalizarInformes::opcionesPdf() const
{
    return reportoutputs::PdfOptionsOfTheProgram(m_context, m_textoInforme);
}

// Common path of the four outputs: sets the quality, fixes the report's text, stops if the report
// is empty and hands over to salida. It can be entered again from the preview; override cursors
// are stacked, so each level removes its own.
void TDlgPersonalizarInformes::BtnAClick(PaintedImageButton* Sender)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard also covers the early return and an AbortError, so neither the quality nor the
    // wait cursor survives the output.
    const auto restore = qScopeGuard([this] {
        Calidad = 0;
        QApplication::restoreOverrideCursor();
    });
    Calidad = BtnCalidadGraficos->HelpContext;
    const QDateTime momento = ahora ? ahora() : QDateTime::currentDateTime();
    // Taken once per output, so the document name, the file name and the e-mail subject carry the
    // same moment even if preparing takes a while.
    m_textoInforme = patientreport::TextoInforme(m_context.facade().NombrePaciente, titulo(), momento);
    if ((Sender == BtnVrAImpresora || Sender == BtnVrATodaPantalla || Sender == BtnVrPDF || Sender == BtnVrEmail)
        && !hayContenido())
        return;
    if (TFrmMDI* main = mainWindow())
        main->frxPDF.ConfigurarFrxPdf(Sender == BtnVrPDF, Sender == BtnVrPDF);
    salida(Sender);
}

QString TDlgPersonalizarInformes::titulo() const
{
    return TituloImpreso(TxtTitulo->text(), [this](const QString& t) { return Tra(t); });
}

// Applies the options to a run without preparing pages, which is enough to know whether any part
// remains selected.
bool TDlgPersonalizarInformes::hayContenido()
{
    m_run = std::make_unique<PatientReportRun>(*m_layout, Entorno());
    m_run->Aplicar();
    if (!m_run->env().selection.empty())
        return true;
    // The message needs a normal cursor. The wait cursor is put back afterwards because the
    // caller's guard will remove one.
    QApplication::restoreOverrideCursor();
    CallMessageDlgChoice(Tra(QStringLiteral("Personalizar Informes")),
                         Tra(QStringLiteral("El informe no tiene contenido: todas las partes están excluidas. Marque en "
                                            "\"Contenido:\" las partes que desea incluir.")),
                         QString(), 1, false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return false;
}

// Carries out one output. BtnAClick must have set the quality, the text and the wait cursor; the
// branches that show a window lift the cursor and set it again so that the guard's count still
// holds.
void TDlgPersonalizarInformes::salida(PaintedImageButton* sender)
{
    const QString fileName = NombreFicheroInforme(m_textoInforme);
    if (sender == BtnVrAImpresora) {
        const report::PreparedReport prepared = Preparar();
        QApplication::restoreOverrideCursor();
        QPrinter printer;
        printer.setDocName(m_textoInforme);
        // elegirImpresora, when set, stands in for the print dialog and gives the same yes or no.
        const bool go = elegirImpresora ? elegirImpresora(printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (go)
            report::printReport(prepared, printer);
    } else if (sender == BtnVrATodaPantalla) {
        QApplication::restoreOverrideCursor();
        // The quality is copied because the preview may call build more than once, and an e-mail
        // sent from it runs BtnAClick, which leaves Calidad at 0. Each build puts the chosen value
        // back.
        const int calidad = Calidad;
        auto build = [this, calidad] {
            Calidad = calidad;
            return Preparar();
        };
        if (mostrarVistaPrevia) {
            mostrarVistaPrevia(build);
        } else {
            TDlgVistaPrevia preview(m_context, this);
            preview.VistaPreviaVM = false;
            preview.OnOutput = [this, &preview](TDlgVistaPrevia::Output output) {
                if (output == TDlgVistaPrevia::Output::Email) {
                    // The preview stays open with its pages; the e-mail runs its own preparation.
                    BtnAClick(BtnVrEmail);
                    return;
                }
                preview.reject();
                PaintedImageButton* target = output == TDlgVistaPrevia::Output::Printer ? BtnVrAImpresora : BtnVrPDF;
                // The output waits for the event loop so that it starts after the preview's
                // handler has returned. The callback holds the target button and not the preview,
                // which is a local object and may be gone by then.
                QTimer::singleShot(0, this, [this, target] {
                    try {
                        BtnAClick(target);
                    } catch (const AbortError&) {
                    }
                });
            };
            preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
            preview.Preview(build);
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (sender == BtnVrPDF) {
        const QString file = reportoutputs::SavePdf(m_context, this, m_textoInforme, fileName, Preparar(), opcionesPdf(),
                                                    pedirFicheroPdf, abrirFichero);
        // An empty name means that no file was written, so the path of the last PDF is kept.
        if (!file.isEmpty())
            m_ultimoPdf = file;
    } else if (sender == BtnVrEmail) {
        QString ficha;
        if (const PatientPageState* s = m_context.moduleHooks().patientState)
            ficha = s->RegFichaPaciente;
        reportoutputs::EmailContents contents;
        contents.recipient = m_context.facade().NombrePaciente + QStringLiteral(" <")
                             + GetRegStr(ficha, QStringLiteral("Email")) + u'>';
        // section with -1 takes the last piece between separators: from A - B - C it takes C,
        // which is joined to the title.
        contents.subject = titulo() + QStringLiteral(" - ") + m_textoInforme.section(QStringLiteral(" - "), -1);
        // Preparar is passed as a callback and not as a finished report, so EmailPdf decides when
        // the pages are made.
        reportoutputs::EmailPdf(
            m_context, fileName, [this] { return Preparar(); }, opcionesPdf(), contents,
            [this](const QString& file) { m_ultimoPdf = file; }, mostrarEmail,
            [this](const QString& t) { return Tra(t); });
    }
}

void TDlgPersonalizarInformes::BtnVrWhatsAppClick()
{
    if (!BtnImaEnabled(*BtnVrWhatsApp))
        return;
    const QString id = QString::number(m_context.facade().IdPacienteActual());
    TFrmMDI* main = mainWindow();
    // Without the main window the link is empty and the message is still built from the user's
    // template.
    const QString link = main ? main->ObtenerLinkAOrvaneWebDelPaciente(id) : QString();
    const QString text = MensajeWhatsApp(m_context.settings().Live().Mensajes.TxtTextoWhatsAppInformes, link);
    // One quick synchronisation pass first, so that the web area shows the latest records.
    if (SyncDialogHook* sync = m_context.moduleHooks().syncDialog)
        sync->open(true, false);
    // When set, this callback receives the patient id and the text in place of the main window.
    if (enviarWhatsApp) {
        enviarWhatsApp(id, text);
        return;
    }
    if (main)
        main->OpenWhatsApp(id, QString(), text);
}

// Previews a style given as a string rather than by name. The name is cleared, so later changes
// cannot overwrite a stored style without asking for a name, and the last printed style in the INI
// is not touched.
void TDlgPersonalizarInformes::ImprimirSeccion(const QString& estilo)
{
    LlenarContenido();
    CargarGuardarEstiloSegunPrefijoDeVinculo(false);
    Estilo_Estilo = estilo;
    GetSetEstiloString(true);
    AplicarCambios();
    Estilo_HayCambios = false;
    Estilo_NombreActual.clear();
    // A section is shown without page breaks. The user's option is switched off for the time of
    // the output and the guard puts it back, even if the output is aborted.
    const bool salto = BtnChkIsOn(*BtnChkSaltoDePagina);
    SetBtnChk(*BtnChkSaltoDePagina, false);
    // The selection depends on the page break box, so it is computed again after the box changes.
    AplicarCambios();
    const auto restore = qScopeGuard([this, salto] {
        SetBtnChk(*BtnChkSaltoDePagina, salto);
        Estilo_HayCambios = false;
        Estilo_NombreActual.clear();
    });
    BtnAClick(BtnVrATodaPantalla);
}

// Previews a stored style by name. The tree and the options are loaded first, then
// BtnVrCargarClick with the dialog as sender reads the style without a menu, and at the end the
// name is recorded as the last one printed.
void TDlgPersonalizarInformes::ImprimirGuardado(const QString& nombre)
{
    Estilo_NombreActual = nombre;
    LlenarContenido();
    CargarGuardarEstiloSegunPrefijoDeVinculo(false);
    BtnVrCargarClick(this);
    AplicarCambios();
    BtnAClick(BtnVrATodaPantalla);
    m_context.appIni().WriteString(QStringLiteral("Last"), QStringLiteral("InformeImpreso"), nombre);
}

// Repeats the last printed style, as a preview or straight to a PDF. False means that there is no
// recorded name, that its style file does not exist or that the PDF would have no content; true
// for the preview says that it was started.
bool TDlgPersonalizarInformes::ImprimirUltimo(bool directoAPdf, const QString& pdfFile, const QString& pdfFolder)
{
    const QString nombre = m_context.appIni().ReadString(QStringLiteral("Last"), QStringLiteral("InformeImpreso"), QString());
    if (nombre.isEmpty() || !StyleFiles(StyleFileOperationsOfTheRun(), Estilo_ExtensionActual).Existe(nombre, true))
        return false;
    Estilo_NombreActual = nombre;
    LlenarContenido();
    CargarGuardarEstiloSegunPrefijoDeVinculo(false);
    BtnVrCargarClick(this);
    AplicarCambios();
    if (directoAPdf) {
        m_textoInforme = patientreport::TextoInforme(m_context.facade().NombrePaciente, titulo(),
                                                     ahora ? ahora() : QDateTime::currentDateTime());
        if (!hayContenido())
            return false;
        // Set at this point because AplicarCambios has zeroed it, and before Preparar, which
        // passes it on through Entorno.
        Calidad = BtnCalidadGraficos->HelpContext;
        QString file = pdfFile;
        // A full file name wins. Otherwise the name is built from the report's text, in the given
        // folder or, if there is none, in the program's reports folder, which is created when
        // needed.
        if (file.isEmpty()) {
            const QString folder = pdfFolder.isEmpty() ? fileoutputs::ReportsFolder(m_context) : pdfFolder;
            QDir().mkpath(folder);
            file = QDir(folder).filePath(NombreFicheroInforme(m_textoInforme));
        }
        report::writePdf(Preparar(), file, opcionesPdf());
        m_ultimoPdf = file;
        Calidad = 0;
        return true;
    }
    BtnAClick(BtnVrATodaPantalla);
    return true;
}

// Common end of OK, Cancel and the window's close button. It stops a layout that is still running
// and saves header lines and options, so these are kept even when the dialog is cancelled.
void TDlgPersonalizarInformes::alCerrar()
{
    // Closing can lead back here while the work is in progress; the flag makes the inner call
    // return at once. It is cleared at the end because the same dialog is shown again later.
    if (m_cerrando)
        return;
    m_cerrando = true;
    if (m_layout->rpt.running())
        m_layout->rpt.stop();
    CargarGuardarEstiloSegunPrefijoDeVinculo(true);
    // After OK the flag is already clear, so this serves Cancel and the close button. The changes
    // are saved without the current name, and that name is then dropped.
    if (Estilo_HayCambios) {
        GetSetEstiloString(false);
        StyleFiles(StyleFileOperationsOfTheRun(), Estilo_ExtensionActual).Guardar(QString(), Estilo_Estilo);
        Estilo_NombreActual.clear();
        Estilo_HayCambios = false;
    }
    m_cerrando = false;
}

// Changes are settled first, and a cancelled question keeps the dialog open. The name is recorded
// before alCerrar, and PrepararMostrar opens with it the next time.
void TDlgPersonalizarInformes::BtnOKClick()
{
    if (!ComprobarCambios())
        return;
    if (!Estilo_NombreActual.isEmpty())
        m_context.appIni().WriteString(QStringLiteral("Last"), QStringLiteral("InformeImpreso"), Estilo_NombreActual);
    alCerrar();
    TPatronDlgConEstilos::BtnOKClick();
}

void TDlgPersonalizarInformes::BtnCancelarClick()
{
    alCerrar();
    TPatronDlgConEstilos::BtnCancelarClick();
}

void TDlgPersonalizarInformes::closeEvent(QCloseEvent* event)
{
    alCerrar();
    TPatronDlgConEstilos::closeEvent(event);
}

// Gives the one dialog of this context, created on first use. The Holder lives in the context's
// module table and deletes the dialog when it is destroyed itself.
TDlgPersonalizarInformes& DlgPersonalizarInformes(ShellContext& context)
{
    struct Holder
    {
        // QPointer turns null if the dialog is destroyed elsewhere, so the next call creates a new
        // one and the destructor's delete does nothing.
        QPointer<TDlgPersonalizarInformes> dialog;
        ~Holder() { delete dialog; }
    };
    Holder& holder = context.moduleTable<Holder>();
    if (!holder.dialog)
        holder.dialog = new TDlgPersonalizarInformes(context);
    return *holder.dialog;
}
