#pragma once
// The bodies of the file page's text sheets, drawn under their titles by
// the element renderer with its cursor: the patient-management sheets
// (photo, personal data, cash entries, appointments, attachments, notes,
// surveys, diet conditions, medicines), the objectives-plan sheets (current
// state, objective, plan), the exercise plan and the typology picture.
// The page gives the data through `SheetEnv`; loaders are called with
// `reload` true in the load pass and whenever their rows were never loaded.

#include "patients/ExerciseCatalogue.h"
#include "patients/SectionLoaders.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class Canvas;
class TextCursor;
struct PageElement;
struct PatientPageState;

struct SheetEnv
{
    const PatientPageState* state = nullptr;
    bool compacto = false;      // `ModoCompacto`: the sheets end after their title
    TDateTime hoy = 0;          // today, for the age
    bool variasConsultas = false;
    std::function<QString(int)> nombreConsulta;
    // The widths of the sheet's edit and "+" buttons (the empty mark).
    int anchoBotonEditar = 0;
    int anchoBotonMas = 0;

    std::function<const CashEntries&(bool reload)> caja;
    std::function<const std::vector<AppointmentRow>&(bool reload)> citas;
    std::function<const std::vector<AttachmentRow>&(bool reload)> adjuntos;
    std::function<const std::vector<SurveyRow>&(bool fitness, bool reload)> encuesta;
    std::function<QString(bool privadas, bool reload)> notas;
    // A medicine's name; empty when the medicine is unknown (shown "<id>").
    std::function<QString(const QString& id)> nombreMedicamento;
    // The diet conditions: the bank opened, a row's name, and the text kept
    // for the reports.
    std::function<void()> abrirBancoCondiciones;
    std::function<QString(const QString& table, int id)> nombreDeFila;
    std::function<void(const QString&)> condicionesDietaStr;
    // The exercise plan's rows (`CdsEje_`); null when the plan is not loaded.
    const std::vector<ExercisePlanRow>* ejercicios = nullptr;
    // The patient's photo (null when none) and a typology picture by code.
    std::function<QImage()> foto;
    std::function<QImage(const QString& code)> tipologia;
    // Paints the "Paciente" icon in its disabled style.
    std::function<void(Canvas&, const QRect&)> iconoPaciente;
    int anchoAreaScroll = 0;    // the page's scroll area, for the compact photo
    QColor colorPagina = Qt::white;
    QColor colorElemento = QColor(0x75, 0x7A, 0xBF); // the typology tint
};

// Whether the element's body is drawn here.
bool IsSheetElement(const PageElement& element);
// Draws (pass 0) or measures (pass 1) the body under the title; pass 2 runs
// the loaders. The cursor stands below the title.
void RenderSheet(PageElement& element, TextCursor& c, int pass, const SheetEnv& env);

// Row cut of the table-like sheets: with more than four rows, three.
int FilasMostradas(int rows);
// The typology picture's code ("HAI" ... "DMI") from the anthropometry
// record: its "TipologiaImagen", or built from the waist ratios; empty when
// neither gives one.
QString CodigoTipologia(const QString& regAntropometria, bool esMasculino);
// Tints an image: the colour blended over each pixel with alpha
// (61 R + 174 G + 21 B) div 256 of the pixel.
QImage TineImagen(const QImage& image, const QColor& colour);
// The rectangle of a picture of that size fitted into the area, keeping
// its proportions, centred on the free axis.
QRectF EncajaImagen(const QSize& picture, const QRectF& area);
