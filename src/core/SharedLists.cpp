#include "core/SharedLists.h"

#include "core/Files.h"
#include "core/NumberText.h"
#include "core/TextRoutines.h"


const QStringList& DiasDeLaSemana()
{
    static const QStringList list{QStringLiteral("Lunes"),   QStringLiteral("Martes"), QStringLiteral("Miércoles"),
                                  QStringLiteral("Jueves"),  QStringLiteral("Viernes"), QStringLiteral("Sábado"),
                                  QStringLiteral("Domingo")};
    return list;
}

const QStringList& EstadosDePaciente()
{
    static const QStringList list{QStringLiteral("Activo"), QStringLiteral("En Espera"), QStringLiteral("Inactivo"),
                                  QStringLiteral("Alerta")};
    return list;
}

const QStringList& IconosDeEstado()
{
    static const QStringList list{QStringLiteral("BolaVerde"), QStringLiteral("BolaNaranja"),
                                  QStringLiteral("BolaGris"), QStringLiteral("BolaRoja")};
    return list;
}

const QStringList& FormasDePago()
{
    static const QStringList list{QStringLiteral("- - -"),         QStringLiteral("Contado"),
                                  QStringLiteral("Tarjeta"),       QStringLiteral("Transferencia"),
                                  QStringLiteral("Bizum"),         QStringLiteral("Otros")};
    return list;
}

const QStringList& TiposDeDocumento()
{
    static const QStringList list{QStringLiteral("Cualquiera"), QStringLiteral("Recibo"), QStringLiteral("Factura")};
    return list;
}

QString HeightText(const QString& Fmt, const QString& Unit, double Cm)
{
    return (FormatFloat(Fmt, HeightForDisplay(Cm)) + Unit).trimmed();
}

double HeightForDisplay(double Cm)
{
    return Cm;
}

QString WeightText(const QString& Fmt, const QString& Unit, bool Flag, double Kg)
{
    Q_UNUSED(Flag);
    const QString pattern = Fmt.isEmpty() ? QStringLiteral("#.0") : Fmt;
    return (FormatFloat(pattern, WeightForDisplay(Kg)) + Unit).trimmed();
}

QString GramsWeightText(const QString& Fmt, const QString& Unit, bool Flag, double G)
{
    Q_UNUSED(Flag);
    const QString pattern = Fmt.isEmpty() ? QStringLiteral("#.0") : Fmt;
    return (FormatFloat(pattern, G) + Unit).trimmed();
}

double WeightForDisplay(double Kg)
{
    return Kg;
}

QString PipeNormalize(const QString& List)
{
    const int count = PipeFieldCount(List);
    if (count == 0)
        return QString();
    QString result(u'|');
    for (int i = 1; i <= count; ++i)
        result += PipeField(List, i) + u'|';
    return result;
}

QString OldVersionDataFolder()
{
    return IncludeSlash(SpecialFolderPath(SpecialFolder::CommonAppData)) + QStringLiteral("Velmora/Orvane/8/");
}
