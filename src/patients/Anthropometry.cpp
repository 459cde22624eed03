#include "patients/Anthropometry.h"

#include "core/ClinicalFormulas.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"

#include <cmath>

namespace {

// Numbers inside record items are read with either decimal mark (the
// amount reader would take the "." of "72.5" for a thousands mark).
double num(const QString& reg, const char* item)
{
    return GetRegFloat(reg, QString::fromUtf8(item));
}

void store(QString& reg, const char* item, bool keep, double value, int decimals = -1)
{
    const QString name = QString::fromUtf8(item);
    if (!keep) {
        DelRegKeyNorm(reg, name);
        return;
    }
    SetRegFloat(reg, name, decimals < 0 ? value : RoundToDigits(value, -decimals));
}

} // namespace

const std::vector<AnthropometryField>& AnthropometryFields()
{
    static const std::vector<AnthropometryField> fields = {
        {"Fecha", "Fecha", "", "", false},
        {"Peso", "Peso (kg)", "", "", true},
        {"Altura", "Altura (cm)", "", "", true},
        {"Brazo", "Brazo", "cm", "Perímetros", true},
        {"Cintura", "Cintura", "cm", "Perímetros", true},
        {"Cadera", "Cadera", "cm", "Perímetros", true},
        {"Muslo", "Muslo", "cm", "Perímetros", true},
        {"Gemelo", "Gemelo", "cm", "Perímetros", true},
        {"BrazoContraido", "Brazo Contraido", "cm", "Perímetros", false},
        {"PiernaMaxima", "Pierna Máxima", "cm", "Perímetros", false},
        {"PliegueTriceps", "Triceps", "mm", "Pliegues", true},
        {"PliegueSubescapular", "Subescapular", "mm", "Pliegues", true},
        {"PliegueSuprailiaco", "SupraIlíaco (Cresta i.)", "mm", "Pliegues", true},
        {"PliegueBicipital", "Bicipital (Biceps)", "mm", "Pliegues", true},
        {"PlieguePantorrilla", "Pantorrilla (Gemelar)", "mm", "Pliegues", true},
        {"PliegueSupraespinal", "Supraespinal", "mm", "Pliegues", true},
        {"PliegueAbdominal", "Abdominal", "mm", "Pliegues", false},
        {"PliegueMusloMedio", "Muslo Medio", "mm", "Pliegues", false},
        {"DiametroHumero", "Húmero", "cm", "Diámetros", true},
        {"DiametroFemur", "Fémur", "cm", "Diámetros", true},
        {"DiametroMuñeca", "Muñeca", "cm", "Diámetros", true},
    };
    return fields;
}

const AnthropometryField* PrimerCampoNoNumerico(const std::function<QString(const QString& item)>& text)
{
    for (const AnthropometryField& f : AnthropometryFields()) {
        if (f.checked && !IsFloatText(text(QString::fromUtf8(f.item)).trimmed()))
            return &f;
    }
    return nullptr;
}

QString TipologiaGrasa(bool esMasculino, double indCC, double indCM)
{
    if (!(indCC > 0 && indCM > 0))
        return {};
    const double cc = esMasculino ? 1.0 : 0.9;
    const double cm = esMasculino ? 1.6 : 1.4;
    if (indCC > cc && indCM > cm)
        return QStringLiteral("Androide");
    if (indCC < cc && indCM < cm)
        return QStringLiteral("Ginoide");
    return QStringLiteral("Mixto");
}

void CalculaAntropometria(QString& reg, bool esMasculino, TDateTime fechaNacimiento)
{
    const double peso = num(reg, "Peso");
    const double altura = num(reg, "Altura");
    const double cintura = num(reg, "Cintura");
    const double tri = num(reg, "PliegueTriceps");
    const double sub = num(reg, "PliegueSubescapular");
    const double supraIliaco = num(reg, "PliegueSuprailiaco");
    const double bic = num(reg, "PliegueBicipital");
    const double pant = num(reg, "PlieguePantorrilla");
    const double supraEsp = num(reg, "PliegueSupraespinal");
    const double abd = num(reg, "PliegueAbdominal");
    const double muslo = num(reg, "PliegueMusloMedio");
    const double humero = num(reg, "DiametroHumero");
    const double femur = num(reg, "DiametroFemur");
    const double muneca = num(reg, "DiametroMuñeca");

    const double indCC = SafeDiv(cintura, num(reg, "Cadera"));
    const double indCM = SafeDiv(cintura, num(reg, "Muslo"));
    SetRegFloat(reg, QStringLiteral("IndCC"), indCC);
    SetRegFloat(reg, QStringLiteral("IndCM"), indCM);
    const QString tipo = TipologiaGrasa(esMasculino, indCC, indCM);
    SetRegStr(reg, QStringLiteral("Tipologia"), tipo);
    SetRegStr(reg, QStringLiteral("TipologiaImagen"),
              tipo.isEmpty() ? QStringLiteral("I")
                             : (esMasculino ? QStringLiteral("H") : QStringLiteral("D")) + tipo.left(1) + u'I');
    SetRegStr(reg, QStringLiteral("RiesgoCintura"), RiesgoCinturaTexto(esMasculino, cintura));

    const int edad = CalculaEdad(fechaNacimiento, num(reg, "Fecha"));
    const double f = GrasaPorPliegues(esMasculino, edad, tri, sub, bic, supraIliaco);
    const double porMg4 = RoundToDigits(f, -1);
    store(reg, "%MG4sk", f > 0, porMg4);
    store(reg, "MG4sk", f > 0, peso / 100 * porMg4, 1);

    // Sums are stored when the triceps fold exists and every other fold named is above 0.
    const bool s6 = tri != 0 && sub > 0 && supraEsp > 0 && abd > 0 && muslo > 0 && pant > 0;
    const bool s7 = s6 && supraIliaco > 0;
    const bool s8 = s7 && bic > 0;
    const double suma6 = tri + sub + supraEsp + abd + muslo + pant;
    store(reg, "Suma6Pliegues", s6, suma6);
    store(reg, "Suma7Pliegues", s7, suma6 + supraIliaco);
    store(reg, "Suma8Pliegues", s8, suma6 + supraIliaco + bic);

    const bool faulkner = tri != 0 && sub > 0 && supraEsp > 0 && abd > 0;
    const double porFaulkner = RoundToDigits(0.153 * (tri + sub + supraEsp + abd) + 5.738, -2);
    store(reg, "PorMgFaulkner", faulkner, porFaulkner);
    store(reg, "PorMgYuhasz", s6, esMasculino ? suma6 * 0.097 + 3.64 : suma6 * 0.143 + 4.56, 2);
    store(reg, "PorMgCarter", s6, esMasculino ? suma6 * 0.1051 + 2.585 : suma6 * 0.1548 + 3.5803, 2);
    store(reg, "MasaResidualWurch", peso > 0 && faulkner && porFaulkner > 0, peso * (esMasculino ? 0.241 : 0.209),
          2);

    const double h = altura / 100;
    store(reg, "MasaOseaRocha", altura != 0 && femur > 0 && muneca > 0,
          3.02 * std::pow(h * h * (femur / 100) * (muneca / 100) * 400, 0.712), 2);

    const double x = tri + sub + supraEsp;
    store(reg, "Endomorfia", tri > 0 && sub > 0 && supraEsp > 0,
          -0.7182 + 0.1451 * x - 0.00068 * x * x + 0.0000014 * x * x * x, 2);
    const double brazoContraido = num(reg, "BrazoContraido");
    const double gemelo = num(reg, "Gemelo");
    store(reg, "Mesomorfia",
          humero > 0 && femur > 0 && brazoContraido > 0 && tri > 0 && gemelo > 0 && pant > 0 && altura > 0,
          0.858 * humero + 0.601 * femur + 0.188 * (brazoContraido - tri / 10) + 0.161 * (gemelo - pant / 10)
              - 0.131 * altura + 4.5,
          2);
    double ecto = 0;
    if (altura > 0 && peso > 0) {
        const double hwr = altura / std::pow(peso, 0.3333);
        ecto = hwr >= 40.75 ? 0.732 * hwr - 28.58 : 0.463 * hwr - 17.63;
    }
    store(reg, "Ectomorfia", altura > 0 && peso > 0, ecto, 2);
}

QString NuevoRegistroAntropometria(RecordFacade& facade, TDateTime ahora)
{
    QString reg = QStringLiteral("|");
    SetRegStr(reg, QStringLiteral("Tabla"), QStringLiteral("Antropometria"));
    SetRegStr(reg, QStringLiteral("Altura"), facade.BuscaValorStr(QStringLiteral("Altura"), {}));
    SetRegStr(reg, QStringLiteral("Peso"), facade.BuscaValorStr(QStringLiteral("Peso"), {}));
    SetRegFloat(reg, QStringLiteral("Fecha"), ahora);
    return reg;
}
