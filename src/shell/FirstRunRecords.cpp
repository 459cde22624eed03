#include "shell/FirstRunRecords.h"

#include "core/RecordText.h"
#include "shell/FitnessPatterns.h"
#include "shell/RecordFacade.h"

FirstRunWrites EscribeRegistrosIniciales(RecordFacade& facade, const std::function<TDateTime()>& nowUtc,
                                         const std::function<void(const QString&)>& status,
                                         const std::function<void(const QString&)>& debugLine)
{
    auto say = [](const std::function<void(const QString&)>& f, const QString& s) {
        if (f)
            f(s);
    };
    FirstRunWrites done;
    if (GetRegDate(facade.GetReg(qint64(14000005)), QStringLiteral("Fecha")) == 0) {
        QString reg;
        SetRegDate(reg, QStringLiteral("Fecha"), nowUtc());
        done.creationDate = facade.PostReg(QStringLiteral("14000005"), reg);
    }
    say(debugLine, QStringLiteral("Graba fecha creacion"));
    if (facade.GetReg(qint64(19000000)).isEmpty()) {
        say(status, QStringLiteral("Creating: Tabla Citas"));
        QString reg;
        SetRegStr(reg, QStringLiteral("Tabla"), QStringLiteral("Citas"));
        done.citas = facade.PostReg(QStringLiteral("19000000"), reg);
    }
    say(debugLine, QStringLiteral("Punto 2"));
    if (facade.GetReg(qint64(20000000)).isEmpty()) {
        say(status, QStringLiteral("Creating: Consultas"));
        QString reg;
        SetRegStr(reg, QStringLiteral("Tabla"), QStringLiteral("Consultas"));
        done.consultas = facade.PostReg(QStringLiteral("20000000"), reg);
    }
    say(debugLine, QStringLiteral("Punto 3"));
    done.fitnessPatterns = AnadePatronesDeCaracteristicasFitnessTRV(facade, status);
    return done;
}
