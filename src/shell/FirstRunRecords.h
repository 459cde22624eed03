#pragma once
// The records every data file must hold, written at start-up only where they
// are missing: the data file's creation date (14000005), the headers of the
// appointments (19000000) and of the consulting rooms (20000000), and the
// fitness characteristic patterns. Records already there are never touched.

#include "core/DateTimeTypes.h"

#include <QString>

#include <functional>

class RecordFacade;

struct FirstRunWrites
{
    bool creationDate = false;
    bool citas = false;
    bool consultas = false;
    int fitnessPatterns = 0;
};

// `status` shows a splash text before a header is written; `debugLine`
// receives the start-up's debug lines; `nowUtc` gives the creation date.
FirstRunWrites EscribeRegistrosIniciales(RecordFacade& facade, const std::function<TDateTime()>& nowUtc,
                                         const std::function<void(const QString&)>& status,
                                         const std::function<void(const QString&)>& debugLine);
