// The diet report dialog's templates: the buttons that read, save and
// delete a template, and a template's choices, cover, style, logo and
// advice-sheet switches read into the dialog or written from it.
#include "reports/ui/UnitDlgImprimirDieta.h"

#include "core/ui/DialogSupport.h"
#include "platform/ini/IniFile.h"
#include "reports/ReportTemplates.h"
#include "shell/ShellContext.h"
#include "shell/RecordFacade.h"
#include "shell/ui/SharedChoiceMenus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSpinBox>
#include <QComboBox>
#include <QToolTip>

using namespace dietreport;

// Moves the dialog's report settings to and from template files and keeps the three template
// buttons in step with the files on disk. One routine decides which buttons can be used; the click
// handler runs it again on leaving, whatever the action did. Saving gathers dialog fields and
// check buttons into one structure, while reading fills the fields first and then brings the
// controls into line with them. Saving and deleting also register the file for synchronisation.
void TDlgImprimirDieta::ActualizarPlantillas()
{
    // Reading and deleting need a template; a deleted one is an empty file.
    bool alguna = false;
    const QDir recursos(QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos")));
    for (const QFileInfo& f : recursos.entryInfoList({QStringLiteral("*.PID_Q11")}, QDir::Files))
        alguna = alguna || f.size() > 0;
    SetBtnImaEnabled(*BtnVrPlantillaLeer, alguna);
    SetBtnImaEnabled(*BtnVrPlantillaEliminar, alguna);
    SetBtnImaEnabled(*BtnVrPlantillaGuardar, true);
}

void TDlgImprimirDieta::PlantillaClick(PaintedImageButton* sender)
{
    if (!BtnImaEnabled(*sender))
        return;
    // The button's hint stays off while its menu and action run.
    const QString toolTip = sender->toolTip();
    sender->setToolTip(QString());
    QToolTip::hideText();
    // Runs on every later return, a cancelled menu included. The buttons are refreshed because a
    // save can create the first usable template and a deletion can empty the last one.
    const auto restore = qScopeGuard([this, sender, toolTip] {
        sender->setToolTip(toolTip);
        ActualizarPlantillas();
    });
    const tMenuPlantilla mode = sender == BtnVrPlantillaLeer      ? tMenuPlantilla::mmAbrir
                                : sender == BtnVrPlantillaGuardar ? tMenuPlantilla::mmGuardar
                                                                  : tMenuPlantilla::mmEliminar;
    QString file;
    if (elegirPlantilla) {
        file = elegirPlantilla(mode);
    } else {
        SharedChoiceMenus menus(m_context, this);
        file = menus.MenuPlantilla(Tra(QStringLiteral("Plantilla")) + u' ' + Tra(QStringLiteral("Informe")) + u' '
                                       + Tra(QStringLiteral("Dieta")),
                                   QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/*.PID_Q11")), mode, sender);
    }
    if (file.isEmpty())
        return;
    auto registrar = [this](const QString& path) { m_context.facade().RegistrarFicheroParaSincro(path); };
    if (mode == tMenuPlantilla::mmEliminar) {
        // A deleted template is an empty file, so that the deletion reaches the other computers.
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.close();
        registrar(file);
        return;
    }
    // The "spanish" property is the sheet's key in both directions: saving pairs it with the
    // switch, and reading hands the same texts to LeerPlantilla.
    QStringList hojas;
    for (PaintedImageButton* b : BtnChkPremisa)
        hojas << b->property("spanish").toString();
    if (mode == tMenuPlantilla::mmGuardar) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        ini::IniFile ini(file);
        PlantillaInforme p;
        p.choices = choices;
        p.choices.redondeo = UdnRedondeoGramos->value();
        p.portada = portada;
        p.estilo = EstiloNombre;
        p.calidadImagenes = FactorCalidadImagenes;
        p.usarLogo = BtnChkIsOn(*BtnChkUsarLogotipo);
        p.logoALaDerecha = BtnChkIsOn(*BtnChkLogoALaDerecha);
        for (PaintedImageButton* b : BtnChkPremisa)
            p.premisas.emplace_back(b->property("spanish").toString(), BtnChkIsOn(*b));
        GuardarPlantilla(ini, p);
        registrar(file);
        return;
    }
    const ini::IniFile ini(file);
    const PlantillaInforme p = LeerPlantilla(ini, hojas);
    // Which kinds are enabled depends on the open dialog, not on the template, so those flags are
    // carried over before availability is worked out again. A kind disabled now stays disabled
    // here even if the template was saved with it enabled.
    const DietReportChoices previous = choices;
    choices = p.choices;
    for (int i = 0; i < KindCount; ++i)
        choices.kinds[size_t(i)].enabled = previous.kinds[size_t(i)].enabled;
    choices.ActualizarDisponibilidad();
    portada = p.portada;
    FactorCalidadImagenes = p.calidadImagenes;
    MostrarPortada();
    {
        // Quality counts from 1 and the list from 0, so quality 3 selects index 2. The field is
        // already set, so the list's signals are held back.
        const QSignalBlocker block(CbxImageQuality);
        CbxImageQuality->setCurrentIndex(p.calidadImagenes - 1);
    }
    // A template saved with the logo on leaves it off here when the logo button is disabled.
    SetBtnChk(*BtnChkUsarLogotipo, p.usarLogo && BtnImaEnabled(*BtnChkUsarLogotipo));
    SetBtnChk(*BtnChkLogoALaDerecha, p.logoALaDerecha);
    ActualizarLogo();
    // A missing style file also has size 0, so an invalid name, a missing file or an empty one all
    // leave the current style in place.
    if (NombreDeEstiloValido(p.estilo) && QFileInfo(QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/") + p.estilo
                                                                              + QStringLiteral(".QBE"))).size() > 0) {
        EstiloNombre = p.estilo;
        CargarEstiloDieta();
        BtnEstiloElegirClick(false);
    }
    {
        const QSignalBlocker block(UdnRedondeoGramos);
        UdnRedondeoGramos->setValue(choices.redondeo);
    }
    // The switches follow the template; sheets it does not name keep their defaults.
    CargarListaDeConsejos(ini);
    SincronizarMiniaturas();
    SincronizarBotonesOpciones();
}
