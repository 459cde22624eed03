/*
 * Turns lines of the form Tabla.Campo=Titulo into offers of exportable fields, and offers into
 * display names. A line list, built in or not, can first pass through WithLabLines to gain the lab
 * parameters; OfferedFields then parses it, and DisplayName and TypeOfItem work on the table, item
 * and title it found. SplitSelection and JoinSelection convert between a list of items and one
 * text separated by semicolons. Nothing is remembered between calls except two constant lists,
 * each filled once and then only read.
 */
#include "exchange/ExportFields.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace exchange {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Comment and blank lines are entries like the others and count in the line numbers
// that OfferedFields reports: Paciente.Nombre= is at index 5.
const QStringList& BuiltInFieldList()
{
    // The key before = identifies a field; the title does not. The title Sexo belongs to item
    // SexoNombre, while item Sexo is shown as SexoId, and titles such as Metabolismo Basal or IMC
    // occur under more than one table.
    static const QStringList list{
    u"; LAS LINEAS QUE EMPIEZAN CON PUNTO Y COMA (;) SE IGNORAN!!"_s,
    u"; Formato: Tabla.Campo=Titulo (un titulo con punto da Tabla.Campo)"_s,
    u"; Las lineas que empiezan con ! no se ofrecen"_s,
    u""_s,
    u"; Datos del propio paciente"_s,
    u"Paciente.Nombre="_s,
    u"Paciente.Apellidos="_s,
    u"Paciente.Sexo=SexoId"_s,
    u"Paciente.SexoNombre=Sexo"_s,
    u"Paciente.FechaNacimiento=Fecha de Nacimiento"_s,
    u"Paciente.Edad="_s,
    u"Paciente.Altura="_s,
    u"Paciente.Email="_s,
    u"Paciente.NIF="_s,
    u"Paciente.SS=Diagnóstico"_s,
    u"Paciente.Telefono=Teléfono"_s,
    u"Paciente.Direccion=Dirección"_s,
    u""_s,
    u"; Peso ideal"_s,
    u"PesoIdeal.Fecha="_s,
    u"PesoIdeal.Peso="_s,
    u"PesoIdeal.MB=Metabolismo Basal"_s,
    u"PesoIdeal.BMI=IMC"_s,
    u"PesoIdeal.PesoIdeal=Peso Ideal"_s,
    u"PesoIdeal.Edad="_s,
    u"PesoIdeal.Altura="_s,
    u"PesoIdeal.PesoMin=Peso Mínimo Recomendado"_s,
    u"PesoIdeal.PesoMax=Peso Máximo Recomendado"_s,
    u""_s,
    u"; Percentiles pediatricos"_s,
    u"Percentiles=Percentiles Pediátricos"_s,
    u"Percentiles.Fecha="_s,
    u"Percentiles.BMI=IMC"_s,
    u"Percentiles.Altura="_s,
    u"Percentiles.Peso="_s,
    u"Percentiles.PliegueSubEscapular=Pliegue SubEscapular"_s,
    u"Percentiles.PliegueTriceps=Pliegue Triceps"_s,
    u"Percentiles.PerimetroBrazo=Perimetro Brazo"_s,
    u""_s,
    u"; Riesgo cardiovascular"_s,
    u"Riesgo.Fecha=Riesgo Cardiovascular.Fecha"_s,
    u"Riesgo.Riesgo="_s,
    u"Riesgo.Cintura="_s,
    u"Riesgo.ColesterolHDL=Colesterol HDL"_s,
    u"Riesgo.ColesterolTotal=Colesterol Total"_s,
    u"Riesgo.Diastolica=Tensión Diastólica"_s,
    u"Riesgo.Sistolica=Tensión Sistólica"_s,
    u"Riesgo.TabaquismoId=Tabaquismo"_s,
    u"Riesgo.IdDiabetes=Diabetes"_s,
    u""_s,
    u"; Plan de ejercicios"_s,
    u"PlanEjercicios=Plan de Ejercicios"_s,
    u"PlanEjercicios.Fecha=Plan de Ejercicios.Fecha"_s,
    u"PlanEjercicios.Peso=Plan de Ejercicios.Peso"_s,
    u"PlanEjercicios.Consumo=Plan de Ejercicios.Consumo"_s,
    u""_s,
    u"; Bioimpedancia electrica"_s,
    u"BioImpedancia=BioImpedancia Eléctrica"_s,
    u"BioImpedancia.Fecha="_s,
    u"BioImpedancia.Peso="_s,
    u"BioImpedancia.Altura="_s,
    u"BioImpedancia.Edad="_s,
    u"BioImpedancia.Tipo="_s,
    u"BioImpedancia.TipoCuerpo=Tipo Cuerpo"_s,
    u"BioImpedancia.MG=Masa Grasa"_s,
    u"BioImpedancia.PorFat=% Masa Grasa"_s,
    u"BioImpedancia.MLG=Masa Libre de Grasa"_s,
    u"BioImpedancia.ACT=Agua Corporal Total"_s,
    u"BioImpedancia.ACTRatio=% ACT"_s,
    u"BioImpedancia.AEC=Agua Extra Celular"_s,
    u"BioImpedancia.AIC=Agua Intra Celular"_s,
    u"BioImpedancia.IMC="_s,
    u"BioImpedancia.Impedancia="_s,
    u"BioImpedancia.MB=Metabolismo Basal"_s,
    u"BioImpedancia.EdadMetabolica=Edad Metabólica"_s,
    u"BioImpedancia.PorGrasaVisceral=Grasa Visceral"_s,
    u"BioImpedancia.MasaOsea=Masa Osea"_s,
    u"BioImpedancia.IndiceMuscular=Indice Muscular"_s,
    u"BioImpedancia.MasaMuscular=Masa Muscular"_s,
    u"BioImpedancia.IndiceMB=Indice del Metabolismo Basal"_s,
    u"; Valores segmentales"_s,
    u"BioImpedancia.trpmm=Masa Muscular en el Tronco"_s,
    u"BioImpedancia.trffm=MLG en el TRonco"_s,
    u"BioImpedancia.trfat=MG en el Tronco"_s,
    u"BioImpedancia.trbfp=%MG en el Tronco"_s,
    u"BioImpedancia.laimp=Impedancia en el Brazo Izquierdo"_s,
    u"BioImpedancia.lapmm=Masa Muscular en el Brazo Izquierdo"_s,
    u"BioImpedancia.laffm=MLG en el Brazo Izquierdo"_s,
    u"BioImpedancia.lafat=Mg en el Brazo Izquierdo"_s,
    u"BioImpedancia.labfp=%MG en el Brazo Izquierdo"_s,
    u"BioImpedancia.raimp=Impedancia en el Brazo Derecho"_s,
    u"BioImpedancia.rapmm=Masa Muscular en el Brazo Derecho"_s,
    u"BioImpedancia.raffm=MLG en el Brazo Derecho"_s,
    u"BioImpedancia.rafat=MG en el Brazo Derecho"_s,
    u"BioImpedancia.rabfp=%MG en el Brazo Derecho"_s,
    u"BioImpedancia.llimp=Impedancia en la Pierna Izquierda"_s,
    u"BioImpedancia.llpmm=Masa Muscular en la Pierna Izquierda"_s,
    u"BioImpedancia.llffm=MLG en la Pierna Izquierda"_s,
    u"BioImpedancia.llfat=MG en la Pierna Izquierda"_s,
    u"BioImpedancia.llbfp=%MG en la Pierna Izquierda"_s,
    u"BioImpedancia.rlimp=Impedancia en la Pierna Derecha"_s,
    u"BioImpedancia.rlpmm=Masa Muscular en la Pierna Derecha"_s,
    u"BioImpedancia.rlffm=MLG en la Pierna Derecha"_s,
    u"BioImpedancia.rlfat=MG en la Pierna Derecha"_s,
    u"BioImpedancia.rlbfp=%MG en la Pierna Derecha"_s,
    u"BioImpedancia.IMLG=Indice de Masa Libre de Grasa"_s,
    u"BioImpedancia.IF=Nivel Grasa Visceral  (ViScan)"_s,
    u"BioImpedancia.WC=Perímetro Cintura (ViScan)"_s,
    u"BioImpedancia.FT=Grasa en el Tronco  (ViScan)"_s,
    u"BioImpedancia.trimp=Impedancia en el Tronco"_s,
    u"BioImpedancia.Cintura=Perímetro Cintura"_s,
    u"BioImpedancia.PesoEstandar="_s,
    u"BioImpedancia.IndiceRohrer=Indice Rohrer"_s,
    u"BioImpedancia.R100="_s,
    u"BioImpedancia.R50="_s,
    u"BioImpedancia.R10="_s,
    u"BioImpedancia.R5="_s,
    u"BioImpedancia.R1="_s,
    u""_s,
    u"; Antropometria"_s,
    u"Antropometria=Antropometría"_s,
    u"Antropometria.Fecha="_s,
    u"Antropometria.Altura="_s,
    u"Antropometria.Peso="_s,
    u"Antropometria.Edad="_s,
    u"Antropometria.Muslo=Perímetro Muslo"_s,
    u"Antropometria.Cadera=Perímetro Cadera"_s,
    u"Antropometria.Abdomen=Perímetro Abdomen"_s,
    u"Antropometria.Cintura=Perímetro Cintura"_s,
    u"Antropometria.Brazo=Perímetro Brazo"_s,
    u"Antropometria.Bicipital=Pliegue Bicipital"_s,
    u"Antropometria.Suprailiaco=Pliegue Suprailiaco"_s,
    u"Antropometria.Subescapular=Pliegue Subescapular"_s,
    u"Antropometria.Tricipital=Pliegue Tricipital"_s,
    u"Antropometria.Tipologia=Tipología"_s,
    u"Antropometria.IndCM=Indice Cadera/Muslo"_s,
    u"Antropometria.IndCC=Indice Cadera/Cintura"_s,
    u"Antropometria.Riesgo=Riesgo Cardiovascular por Perímetros"_s,
    u"Antropometria.PorFat=%MG por Pliegues"_s,
    u""_s,
    u"; Plan de objetivos"_s,
    u"PlanDieta4.Altura="_s,
    u"PlanDieta4.Peso="_s,
    u"PlanDieta4.Edad="_s,
    u"PlanDieta4.Fecha="_s,
    u"PlanDieta4.BMIObj=Plan de Objetivos.IMC Objetivo"_s,
    u"PlanDieta4.EstadoXFatRatioObj=Plan de Objetivos.Estado según el %MG Objetivo"_s,
    u"PlanDieta4.EstadoXBMIobj=Plan de Objetivos.Estado según el IMC Objetivo"_s,
    u"PlanDieta4.KcActividadObj=Plan de Objetivos.kCal de Actividad Objetivo"_s,
    u"PlanDieta4.KcBasalObj=Plan de Objetivos.kCal Basal  Objetivo"_s,
    u"PlanDieta4.SitEspObjTexto=Plan de Objetivos.Situación Especial Objetivo"_s,
    u"PlanDieta4.SitEspTexto=Plan de Objetivos.Situación Especial"_s,
    u"PlanDieta4.KcDieta=Plan de Objetivos.kCal de Dieta"_s,
    u"PlanDieta4.KcEspecialObj=Plan de Objetivos.kCal por Situación Especial Objetivo"_s,
    u"PlanDieta4.KcEspecial=Plan de Objetivos.kCal por Situación Especial"_s,
    u"PlanDieta4.PorACTObj=Plan de Objetivos.%ACT Objetivo"_s,
    u"PlanDieta4.PorFFMObj=Plan de Objetivos.%MLG Objetivo"_s,
    u"PlanDieta4.PorFatObj=Plan de Objetivos.%MG Objetivo"_s,
    u"PlanDieta4.PorACT=Plan de Objetivos.%ACT"_s,
    u"PlanDieta4.PorFFM=Plan de Objetivos.%MLG"_s,
    u"PlanDieta4.PorFat=Plan de Objetivos.%MG"_s,
    u"PlanDieta4.EstadoXFatRatio=Plan de Objetivos.Estado por %MG"_s,
    u"PlanDieta4.EstadoXBMI=Plan de Objetivos.Estado por IMC"_s,
    u"PlanDieta4.BMI=Plan de Objetivos.IMC"_s,
    u"PlanDieta4.KcMantenimiento=Plan de Objetivos.kCal mantenimiento"_s,
    u"PlanDieta4.KcActividad=Plan de Objetivos.kCal Actividad"_s,
    u"PlanDieta4.KcBasal=Plan de Objetivos.kCal Basal"_s,
    u"PlanDieta4.PesoDeseado=Plan de Objetivos.Peso Objetivo"_s,
    };
    return list;
}

// The line is tested as it stands, without trimming, so ; and ! have their effect only as the very
// first character.
bool IsOfferedLine(const QString& line)
{
    return !line.isEmpty() && !line.startsWith(u';') && !line.startsWith(u'!');
}

// Offers keep the order of the lines, and a repeated line gives a repeated offer.
QList<FieldOffer> OfferedFields(const QStringList& lines)
{
    QList<FieldOffer> offers;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (!IsOfferedLine(line))
            continue;
        FieldOffer offer;
        // This is the index in the unfiltered input, not the position in offers, so an offer can
        // be traced back to its source line although skipped lines lie between.
        offer.line = i;
        // Only the first = separates, so a title may contain further ones. A line without = is all
        // key and leaves the title empty.
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        offer.title = eq < 0 ? QString() : line.mid(eq + 1);
        // The dot is looked for in the key alone, because titles may have dots too.
        // Riesgo.Fecha=Riesgo Cardiovascular.Fecha gives table Riesgo, item Fecha and title Riesgo
        // Cardiovascular.Fecha. Percentiles=Percentiles Pediátricos has no dot in its key, so the
        // whole key is the table and the item is empty.
        const qsizetype dot = key.indexOf(u'.');
        offer.table = dot < 0 ? key : key.left(dot);
        offer.item = dot < 0 ? QString() : key.mid(dot + 1);
        offers.append(offer);
    }
    return offers;
}

// The result has the form table.field. Paciente.Nombre= has no title and falls back on the item,
// giving Paciente.Nombre; Paciente.SS=Diagnóstico gives Paciente.Diagnóstico.
QString DisplayName(const FieldOffer& offer, const Translate& tra)
{
    QString tablePart = offer.table;
    QString fieldPart = offer.title.isEmpty() ? offer.item : offer.title;
    // A title with a dot replaces the table part as well: PlanDieta4.BMI=Plan de Objetivos.IMC is
    // shown as Plan de Objetivos.IMC. The test also guarantees that the split yields at least two
    // parts, which at(1) relies on.
    if (offer.title.contains(u'.')) {
        const QStringList parts = offer.title.split(u'.');
        tablePart = parts.at(0);
        fieldPart = parts.at(1);
    }
    // Without a translation function the words pass through unchanged. Table and field are
    // translated separately, so the function is given the two halves and not the joined name.
    const auto t = [&tra](const QString& s) { return tra ? tra(s) : s; };
    return t(tablePart) + u'.' + t(fieldPart);
}

// The type follows from the item name alone, without its table, so an item such as Fecha has the
// same type wherever it occurs. The first matching test decides.
ExportType TypeOfItem(const QString& item)
{
    // A prefix test, so FechaNacimiento is a date as well as Fecha.
    if (item.startsWith("Fecha"_L1, Qt::CaseInsensitive))
        return ExportType::DateTime;
    // Whole names with exact case: EdadMetabolica does not match and ends as Float, and SexoNombre
    // goes on to the text names below.
    if (item == "Edad"_L1 || item == "Sexo"_L1)
        return ExportType::Integer;
    // Compared without regard to case, which is what lets the built-in item NIF match Nif here.
    static const QStringList texts{u"Nombre"_s,     u"Apellidos"_s, u"Telefono"_s, u"SS"_s,
                                   u"SexoNombre"_s, u"Email"_s,     u"Nif"_s,      u"Direccion"_s};
    for (const QString& t : texts)
        if (item.compare(t, Qt::CaseInsensitive) == 0)
            return ExportType::Text;
    // Everything not named above counts as a number, including the numeric items that WithLabLines
    // writes for lab parameters. A new text field has to be added to the list above, or it is
    // typed as Float.
    return ExportType::Float;
}

// Replaces the lab section and leaves the input list unchanged. Old Valores. lines are dropped
// first, so applying this to its own output does not double the parameters.
QStringList WithLabLines(const QStringList& lines, const QList<LabParameter>& parameters)
{
    QStringList out;
    // The prefix must open the line, so a Valores. line that has been disabled with ; or ! is
    // kept.
    for (const QString& line : lines)
        if (!line.startsWith("Valores."_L1))
            out.append(line);
    out.append(QString());
    out.append(u"Valores.Fecha=Valores.Fecha"_s);
    // The id becomes the item and the name goes into the title: id 7 named Glucosa gives
    // Valores.7=Valores.Glucosa, which DisplayName shows as Valores.Glucosa. With no parameters
    // only the date line is added.
    for (const LabParameter& p : parameters)
        out.append("Valores."_L1 + QString::number(p.id) + "=Valores."_L1 + p.name);
    return out;
}

// Reads what JoinSelection writes: "A; B; " becomes "A;B;", splits into A, B and an empty item,
// and ends as A and B.
QStringList SplitSelection(const QString& text)
{
    QString t = text;
    // Removes one space after each semicolon, so separators with and without it read alike; other
    // spaces stay part of the item.
    t.replace("; "_L1, ";"_L1);
    QStringList items = t.split(u';');
    // Only empty items at the end go; one between two others keeps its place. Empty text splits
    // into a single empty item and so ends as an empty list.
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

// Each item is followed by the separator, the last one too, and an empty list gives empty text.
// Items must not contain a semicolon themselves, or SplitSelection would cut them in two.
QString JoinSelection(const QStringList& items)
{
    QString out;
    for (const QString& item : items)
        out += item + "; "_L1;
    return out;
}

} // namespace exchange
