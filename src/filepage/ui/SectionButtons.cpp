// The actions of the file page's section buttons: the report and evolution
// buttons of the section headers, the edit and "+" buttons of the sheets.

#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/TextRoutines.h"
#include "core/UnitModDic.h"
#include "filepage/PatientPhoto.h"
#include "filepage/SectionReports.h"
#include "filepage/SectionStyles.h"
#include "filepage/ui/UnitChdScroll.h"
#include "shell/AccessRights.h"
#include "patients/AnalyserFieldReaders.h"
#include "patients/ui/MedicinesSelector.h"
#include "patients/ui/RecordEditorService.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"

#include <QClipboard>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QScopeGuard>
#include <QMenu>

namespace {

// Lets the table below hold plain char16_t literals, with accents, and makes a QString only when
// one is needed.
QString S(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// The report and evolution buttons of each section header.
struct HeaderButtons
{
    // Page element name, compared exactly, accents included.
    const char16_t* header;
    const char16_t* evo; // null: the section has no evolution chart
    const char16_t* rpt;
};
// A header that isn't listed here gets no buttons. The names are also keys: their BtnIcoEvo or
// BtnIcoRpt prefix decides the hint text and the position, and the full name picks the style.
const HeaderButtons SectionHeaderButtons[] = {
    {u"TiFichaPaciente", nullptr, u"BtnIcoRptFP"},
    {u"TiControlDePeso", u"BtnIcoEvoCP", u"BtnIcoRptCDP"},
    {u"TitCC1", u"BtnIcoEvoCC", u"BtnIcoRptCC"},
    {u"TiCCS", u"BtnIcoEvoSegmental", u"BtnIcoRptSeg"},
    {u"TiViScan", u"BtnIcoEvoViScan", u"BtnIcoRptViScan"},
    {u"TiCalorimetría", u"BtnIcoEvoMBC", u"BtnIcoRptMBC"},
    {u"TiPercentiles", nullptr, u"BtnIcoRptPed"},
    {u"TiPlanDeObjetivos", nullptr, u"BtnIcoRptPA"},
    {u"TiAntropometria", u"BtnIcoEvoAntropometria", u"BtnIcoRptAntropometria"},
    {u"TiRiesgo", u"BtnIcoEvoRiesgo", u"BtnIcoRptRiesgo"},
    {u"TiPlanDeEjercicios", nullptr, u"BtnIcoRptEje"},
    {u"TiTendencias", u"BtnIcoEvoTendencias", u"BtnIcoRptTendencias"},
    {u"TiValoresDeControl", u"BtnIcoEvoValores", u"BtnIcoRptValores"},
    {u"TiTablaDeDatos", nullptr, u"BtnIcoRptTDD"},
};

// Returns the 1-based position of the chosen entry, or 0 when the menu is dismissed. Separators
// count as positions: in a menu of two entries, "-" and a last entry, the last one returns 4.
int MenuChoice(const QString& title, const QStringList& items, const QList<bool>& enabled, QWidget* anchor)
{
    QMenu menu(anchor);
    menu.setTitle(title);
    QList<QAction*> actions;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i] == QStringLiteral("-")) {
            // The separator goes into the list as well, so that the index of an action stays equal
            // to its index in items.
            actions << menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(items[i]);
        // The enabled list may be shorter than the items; entries beyond its end are enabled.
        a->setEnabled(i >= enabled.size() || enabled[i]);
        actions << a;
    }
    // Opens at the anchor's top right corner, or at the mouse when there is no anchor.
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(anchor->width(), 0)) : QCursor::pos();
    QAction* chosen = menu.exec(at);
    return chosen ? int(actions.indexOf(chosen)) + 1 : 0;
}

} // namespace

void TChdScroll::crearBotonesDeSeccion(const PageElement& header, PageImage* im)
{
    // The menu is a replaceable function; one that was set beforehand is kept.
    if (!ElegirOpcion)
        ElegirOpcion = MenuChoice;
    for (const HeaderButtons& h : SectionHeaderButtons) {
        if (S(h.header) != header.name)
            continue;
        for (const char16_t* name : {h.evo, h.rpt}) {
            if (!name)
                continue;
            const QString boton = S(name);
            // Compares pointers, not texts, which is enough because name is a copy of one of the
            // two table pointers.
            const bool evo = name == h.evo;
            // The button is a child of the header's picture: Qt deletes it along with the picture,
            // and colocaBotonesDeSeccion finds it among the children.
            auto* b = new PageButton(boton, evo ? QStringLiteral("Evolutivo") : QStringLiteral("Informes"), im);
            traduceBotonDeSeccion(*b);
            b->resize(24, 24);
            if (evo) {
                // The name is captured by value, since boton ends with this pass of the loop while
                // the click comes much later.
                b->onClick = [this, boton](Qt::KeyboardModifiers) { BtnIcoEvoMouseDown(boton, Qt::LeftButton); };
                b->onRightClick = [this, boton] { BtnIcoEvoMouseDown(boton, Qt::RightButton); };
            } else {
                // Reports have no right-click action, so onRightClick stays unset and the button
                // ignores that click.
                b->onClick = [this, boton](Qt::KeyboardModifiers) { BtnIcoRptClick(boton); };
            }
            m_buttons[boton] = b;
        }
    }
}

void TChdScroll::traduceBotonDeSeccion(PageButton& b)
{
    const bool evo = b.objectName().startsWith(QStringLiteral("BtnIcoEvo"));
    // The "|" closes the short part of the hint and leaves the long part empty. "Evolutivo...|"
    // therefore shows the tooltip "Evolutivo...".
    b.Hint = Tra(evo ? QStringLiteral("Evolutivo") : QString::fromUtf8("Informe Sección")) + QStringLiteral("...|");
    // Set here as well as in the button's render, so the new text shows without drawing the button
    // again.
    b.setToolTip(b.Hint.section(u'|', 0, 0));
}

// Places the buttons by the picture's present width, so it has to run again after the picture
// changes size. At a width of 600 the report button covers 568 to 592 and the evolution button 540
// to 564, which leaves 4 pixels between them and 8 at the right edge.
void TChdScroll::colocaBotonesDeSeccion(PageImage& im)
{
    for (QObject* child : im.children()) {
        auto* b = qobject_cast<PageButton*>(child);
        if (!b)
            continue;
        if (b->objectName().startsWith(QStringLiteral("BtnIcoRpt")))
            b->move(im.width() - 32, 3);
        else if (b->objectName().startsWith(QStringLiteral("BtnIcoEvo")))
            b->move(im.width() - 60, 3);
    }
}

// Translates just the title; callers pass a text that is already translated.
void TChdScroll::avisoNoDisponible(const QString& text)
{
    CallMessageDlgChoice(Tra(QString::fromUtf8("Atención")), text, QString(), 1, false);
}

// Collects what the style text depends on, namely the translations, the name of the muscle mass
// and the control values, and leaves the choice by button to EstiloEvolutivoDeSeccion. An empty
// result means there is no style for the button.
QString TChdScroll::EstiloEvolutivoBoton(const QString& boton)
{
    SectionStyleInput in;
    in.tra = [this](const QString& s) { return Tra(s); };
    // The field's name depends on whether the patient's data is InBody data, so it is asked for at
    // each call.
    in.nombreMasaMuscular = Tra(GetFieldNameInBody(QStringLiteral("Masa Muscular Total"), false, false, m_state.EsInBody));
    // The control-value thermometers in page order.
    for (const PageElement& e : m_page.elements()) {
        if (!e.name.startsWith(QStringLiteral("PtValor")))
            continue;
        // The helpKeyword of a thermometer holds a record: unit and name are read by field name,
        // and the third value is whatever stands before the first "|".
        in.valores.push_back({GetRegStr(e.helpKeyword, QStringLiteral("Unidad")),
                              GetRegStr(e.helpKeyword, QStringLiteral("Nombre")),
                              e.helpKeyword.section(u'|', 0, 0)});
    }
    return EstiloEvolutivoDeSeccion(boton, in);
}

// A left click draws the section's evolution chart, and a right click offers to reset or replace
// the style saved for the section. BtnIcoRptClick also calls it as a left click to get a chart for
// its report.
void TChdScroll::BtnIcoEvoMouseDown(const QString& boton, Qt::MouseButton mouse)
{
    const QString estilo = EstiloEvolutivoBoton(boton);
    // Thrown before the chart or a file has been touched.
    if (estilo.isEmpty())
        throw AppError(QStringLiteral("Invalid selection"));
    DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
    // The name stays empty without a file hook. The code below depends on this: a non-empty
    // fichero means that files is not null.
    const QString fichero = files ? FicheroEstiloDeSeccion(estilo, [this](const QString& s) { return Tra(s); }) : QString();
    QByteArray guardado;
    const bool hayFichero = !fichero.isEmpty() && files->cargaFicheroBytes(fichero, guardado);
    TFrameGraficoEvolutivo& g = *FrameGraficoEvolutivo1;
    if (mouse == Qt::LeftButton) {
        g.IdPaciente = QString::number(m_context.facade().IdPacienteActual());
        g.NombreEstilo.clear();
        // A style saved for this section takes precedence over the built-in one.
        g.EstiloEnString = hayFichero ? BytesToStr(guardado, 0) : estilo;
        PnlEvolutivo->show();
        g.show();
        g.Execute(true, true, true, true);
        return;
    }
    if (mouse != Qt::RightButton || fichero.isEmpty())
        return;
    // The first entry is enabled only when there is a saved style to drop.
    const int choice = ElegirOpcion(Tra(QStringLiteral("Evolutivo")),
                                    {Tra(QString::fromUtf8("Recuperar Gráfico Evolutivo de Instalación")) + QStringLiteral("..."),
                                     Tra(QString::fromUtf8("Asignar gráfico evolutivo actual")) + QStringLiteral("...")},
                                    {hayFichero, true}, button(boton));
    if (choice == 1) {
        // With the file gone, the next left click falls back to the built-in style, which is also
        // drawn at once.
        files->deleteFile(fichero);
        g.NombreEstilo.clear();
        g.EstiloEnString = estilo;
        g.Execute(true, true, true, true);
    } else if (choice == 2) {
        // Saves the style text the chart frame holds at this moment, and the next left click on
        // this button reads it back.
        files->grabaFicheroBytes(fichero, StrToBytes(g.EstiloEnString));
    }
}

// Builds the style text of a section's report and hands it to the print link. The order is access
// right, print link, full or reduced choice, style and, for some sections, the evolution chart.
void TChdScroll::BtnIcoRptClick(const QString& boton)
{
    if (RefuseAction(m_context, GuardedAction::Report))
        return;
    SectionReportLink& informes = m_context.moduleTable<SectionReportLink>();
    if (!informes.imprimirSeccion) {
        avisoNoDisponible(Tra(QString::fromUtf8("Los informes no están disponibles.")));
        return;
    }
    // isVisibleTo asks whether the panel would show if the page did, so the answer is right even
    // while the page itself is hidden.
    const bool evolutivoVisible = PnlEvolutivo->isVisibleTo(this);
    // Adding a chart to the report shows the panel; the guard puts it back on every way out,
    // including a dismissed menu or an exception.
    const auto restore = qScopeGuard([&] { PnlEvolutivo->setVisible(evolutivoVisible); });
    OpcionInforme opcion = OpcionInforme::Unica;
    if (InformeConMenu(boton)) {
        const auto seccionVisible = [this](const char* header) {
            PageElement* e = m_page.find(QString::fromUtf8(header));
            return e && e->available;
        };
        // The reduced report is offered unless it is one of the two below whose partner section is
        // not available on the page.
        bool reducido = true;
        if (boton == QStringLiteral("BtnIcoRptRiesgo"))
            reducido = seccionVisible("TitCC1");
        else if (boton == QStringLiteral("BtnIcoRptSeg"))
            reducido = seccionVisible("TiCCS");
        const int choice = ElegirOpcion(Tra(QString::fromUtf8("Informe Sección")),
                                        {Tra(QStringLiteral("Completo")), Tra(QStringLiteral("Reducido"))}, {true, reducido},
                                        button(boton));
        // Dismissing the menu cancels the report.
        if (choice <= 0)
            return;
        opcion = choice == 1 ? OpcionInforme::Completo : OpcionInforme::Reducido;
    }
    const bool sinFacturacion = m_context.session().TienePrivilegios(QStringLiteral("F"));
    QString estilo = EstiloInformeDeSeccion(boton, opcion, sinFacturacion, [this](const QString& s) { return Tra(s); });
    if (estilo.isEmpty())
        throw AppError(QStringLiteral("Invalid Selection: ") + UltimoEstiloInforme);
    // The section's evolution chart shows below the page and goes with the report.
    if (const QString evo = EvolutivoAdjuntoDeInforme(boton, opcion); !evo.isEmpty()) {
        // Goes through the left-click path, so a style saved for the section is used in the report
        // too.
        BtnIcoEvoMouseDown(evo, Qt::LeftButton);
        // The chart joins the report only when the frame holds more than one entry. Where "Actual"
        // has no translation the added text is "Evolutivo_<Actual>:1|".
        if (FrameGraficoEvolutivo1->TD.size() > 1)
            estilo += QStringLiteral("Evolutivo_<") + Tra(QStringLiteral("Actual")) + QStringLiteral(">:1|");
    }
    estilo += QStringLiteral("|CbxMCC:3|");
    // Remembered before printing, so it is there even if the print call throws.
    UltimoEstiloInforme = estilo;
    informes.imprimirSeccion(estilo);
}

// Opens the record editor for the sheet the button sits on. The section comes from the sheet's
// title and not from the button's name; the photo and medicine buttons are handled first because
// they have actions of their own.
void TChdScroll::BtnEditClick(const QString& boton)
{
    if (boton == QStringLiteral("BtnEditApuntesCaja") && RefuseAction(m_context, GuardedAction::CashEntry))
        return;
    PageButton* b = button(boton);
    if (boton == QStringLiteral("BtnMenuFotoFicha")) {
        BtnMenuFotoFichaClick();
        return;
    }
    if (boton == QStringLiteral("BtnEditMedicamentos")) {
        BtnEditMedicamentosClick(b);
        return;
    }
    // The button's parent is the sheet's picture, which has the same name as its page element.
    // Without a button, a parent or an element there is nothing to edit and the click ends here.
    PageElement* e = b && b->parentWidget() ? m_page.find(b->parentWidget()->objectName()) : nullptr;
    if (!e)
        return;
    // The untranslated title, which the Spanish comparisons below need; it is translated only for
    // the notice at the end.
    const QString titulo = e->value(QString::fromUtf8("Título"));
    QString id = QString::number(m_context.facade().IdPacienteActual());
    // The exercise plan is a record of its own, so its id replaces the patient's.
    if (titulo.compare(QStringLiteral("Plan de Ejercicios"), Qt::CaseInsensitive) == 0)
        id = GetRegStr(m_state.RegPlanDeEjercicios, QStringLiteral("Id"));
    // Uses the shared editor when there is one. Otherwise an editor is made for this call and
    // destroyed on return.
    TDlgEditComun* editor = DlgEditComun(m_context);
    std::unique_ptr<TDlgEditComun> own;
    if (!editor) {
        own = NewRecordEditor(m_context, this);
        editor = own.get();
    }
    // Titles that match none of the cases below are passed on unchanged as the section name.
    QString seccion = titulo;
    if (titulo.startsWith(QStringLiteral("Notas"), Qt::CaseInsensitive)) {
        // "Notas Privadas" sets the flag and any other notes title clears it, because the editor
        // may be the shared one and still hold the last value. Both kinds open the section
        // "Notas".
        editor->EditandoNotasPrivadas = titulo.contains(QStringLiteral("Privadas"), Qt::CaseInsensitive);
        seccion = QStringLiteral("Notas");
    } else if (titulo.contains(QString::fromUtf8("Hábitos"))) {
        seccion = QStringLiteral("Encuesta");
    } else if (titulo.contains(QStringLiteral("Fitness"))) {
        seccion = QStringLiteral("EncuestaFitness");
    } else if (titulo.contains(QStringLiteral("Condiciones de la Dieta"))) {
        seccion = QStringLiteral("CondicionesDieta");
    }
    if (b)
        editor->ColocaSegunControl(b, TAlign::alRight);
    // A result of 0 is reported to the user as a section that isn't available.
    if (editor->Execute(seccion, id.toLongLong()) == 0)
        avisoNoDisponible(Tra(titulo) + QStringLiteral(": ") + Tra(QString::fromUtf8("no está disponible.")));
}

// Adds a cash entry or an appointment through the module that provides the editor. A hook that
// isn't set gives a notice instead.
void TChdScroll::BtnMasClick(const QString& boton, QWidget* anchor)
{
    ModuleHooks& hooks = m_context.moduleHooks();
    const QString paciente = QString::number(m_context.facade().IdPacienteActual());
    // A caller may name the widget to open beside; otherwise it is the button itself.
    QWidget* b = anchor ? anchor : button(boton);
    bool hecho = false;
    if (boton == QStringLiteral("BtnMasApunte")) {
        // The access right is checked before the hook, so a user without it doesn't get the notice
        // about the missing cash module.
        if (RefuseAction(m_context, GuardedAction::CashEntry))
            return;
        if (!hooks.cashEntryEditor)
            return avisoNoDisponible(Tra(QString::fromUtf8("La caja no está disponible.")));
        hecho = hooks.cashEntryEditor->addEntry(paciente, b);
    } else if (boton == QStringLiteral("BtnMasCita")) {
        if (!hooks.appointmentEditor)
            return avisoNoDisponible(Tra(QString::fromUtf8("La agenda no está disponible.")));
        hecho = hooks.appointmentEditor->edit(b, paciente.toLongLong(), QString());
    } else {
        return avisoNoDisponible(Tra(QString::fromUtf8("Los ficheros adjuntos no están disponibles.")));
    }
    // Loads the patient again so that the new entry shows; when the editor reports that nothing
    // was added, the page is left alone.
    if (hecho)
        m_context.facade().CargarPacienteID(paciente, true);
}

void TChdScroll::BtnEditMedicamentosClick(QWidget* anchor)
{
    QWidget* pestana = tab(QString::fromUtf8("BtnVRPestaña12"));
    // Opens beside the medicines tab when that tab is visible, and beside the button otherwise.
    SeleccionarMedicamentos(m_context, pestana && pestana->isVisible() ? pestana : anchor,
                            QString::number(m_context.facade().IdPacienteActual()));
}

// Pastes, loads or removes the patient's photo. Each branch only writes the file and sets
// cambiada; posting the card and laying out the page again are done once at the end.
void TChdScroll::BtnMenuFotoFichaClick()
{
    if (RefuseAction(m_context, GuardedAction::PatientPhotos))
        return;
    DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
    RecordFacade& facade = m_context.facade();
    const QString paciente = QString::number(facade.IdPacienteActual());
    // Without a file hook there is nowhere to keep a photo, and id 0 means that no patient is
    // open.
    if (!files || facade.IdPacienteActual() == 0)
        return;
    // The same path that the photo callback of PageSheets reads, so the two must change together.
    const QString foto = facade.GetPathAdjuntosWID(paciente) + NombreFotoFicha();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const bool hayImagen = mime && mime->hasImage();
    // An emptied photo file is no photo.
    const bool hayFoto = files->fileExists(foto, true);
    const int choice = ElegirOpcion(Tra(QString::fromUtf8("Menú")) + QStringLiteral(": ") + Tra(QStringLiteral("Foto")),
                                    {Tra(QStringLiteral("Pegar del Portapapeles")), Tra(QStringLiteral("Desde Archivo...")),
                                     QStringLiteral("-"), Tra(QStringLiteral("Quitar..."))},
                                    {hayImagen, true, true, hayFoto}, button(QStringLiteral("BtnMenuFotoFicha")));
    bool cambiada = false;
    // Tested again although the entry is disabled without an image, because ElegirOpcion can be
    // replaced and might return it anyway.
    if (choice == 1 && hayImagen) {
        const QByteArray jpeg = FotoJpeg(qvariant_cast<QImage>(mime->imageData()));
        if (!jpeg.isEmpty()) {
            files->grabaFicheroBytes(foto, jpeg);
            cambiada = true;
        }
    } else if (choice == 2) {
        ini::IniFile& ini = m_context.appIni();
        const QString carpeta = ini.ReadString(QStringLiteral("Last"), QStringLiteral("DirOrigenFoto"), QString());
        const QString filtro = Tra(QStringLiteral("Ficheros de Imagenes")) + QStringLiteral(" (BMP+JPG) (*.BMP *.bmp *.JPG *.jpg *.JPEG *.jpeg)");
        // AbrirImagen stands in for the file dialog when it is set. An empty answer means that
        // nothing was picked.
        const QString elegido = AbrirImagen ? AbrirImagen(carpeta, filtro)
                                            : QFileDialog::getOpenFileName(this, QString(), carpeta, filtro);
        if (!elegido.isEmpty()) {
            const QByteArray jpeg = FotoJpeg(QImage(elegido));
            // A file that can't be read as an image gives a null QImage and no JPEG bytes; the old
            // photo and the remembered folder then stay as they were.
            if (jpeg.isEmpty()) {
                CallBeep();
            } else {
                files->grabaFicheroBytes(foto, jpeg);
                ini.WriteString(QStringLiteral("Last"), QStringLiteral("DirOrigenFoto"), QFileInfo(elegido).absolutePath());
                cambiada = true;
            }
        }
    } else if (choice == 4 && hayFoto) {
        const int r = CallMessageDlgChoice(
            Tra(QStringLiteral("Borrar Foto Paciente")),
            m_context.dictionary().Tra(QStringLiteral("126"),
                                       QString::fromUtf8("Se procede a borrar de forma permanente e irrecuperable la fotografía "
                                                         "asociada al paciente actual. ¿Desea continuar con el proceso?"),
                                       true),
            Tra(QString::fromUtf8("Sí")) + u'=' + Tra(QStringLiteral("Borra la Foto")) + u'|' + Tra(QStringLiteral("No")) + u'='
                + Tra(QStringLiteral("Cancela el proceso")) + u'|',
            2, false);
        // 1 is the first answer, the one labelled "Sí"; any other result keeps the photo.
        if (r == 1) {
            // The photo is removed by writing an empty file and not by deleting it. The existence
            // test above, and the one in PageSheets, then treat it as no photo.
            files->grabaFicheroBytes(foto, QByteArray());
            cambiada = true;
        }
    }
    if (cambiada) {
        // The card re-posted unchanged carries the change to the other computers.
        const QString ficha = facade.GetReg(paciente);
        // An empty card is never posted, since that would replace the record's content with
        // nothing.
        if (!ficha.isEmpty())
            facade.PostReg(paciente, ficha);
    }
    // After the choice of a file the layout runs even if the dialog was cancelled or the image
    // failed; the other choices need a real change.
    if (choice == 2 || cambiada)
        RecolocaBandejas(true, true);
}
