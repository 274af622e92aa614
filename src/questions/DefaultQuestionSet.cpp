/*
 * Holds the built-in question set as ready-made file bytes, so the first start can write it
 * without building it through the JSON writer. The escaped slashes ("\/") match what
 * appendJsonString produces, because its table escapes '/'.
 */
#include "DefaultQuestionSet.h"

// Five questions with point modifiers 1, 1, 1, 2 and 3. Within each question the answers are
// listed from the highest amount down; for example, the first question's amounts add up to
// 34+20+16+15+5 = 90.
QByteArray defaultQuestionSetText()
{
    // UTF-8 source text, in the layout the writer writes (slashes escaped).
    return QByteArrayLiteral(
        R"({"questions":[)"
        R"({"pointModifier":1,"caption":"wofür man ein Ticket braucht","answers":[)"
        R"({"amount":34,"caption":"Bahn"},{"amount":20,"caption":"Konzert"},)"
        R"({"amount":16,"caption":"Bus"},{"amount":15,"caption":"Flugzeug"},)"
        R"({"amount":5,"caption":"Kino"}]},)"
        R"({"pointModifier":1,"caption":"das Kindern gefällt","answers":[)"
        R"({"amount":37,"caption":"Süßigkeiten"},{"amount":23,"caption":"Kuscheltier \/ Teddy"},)"
        R"({"amount":14,"caption":"Spielzeug"},{"amount":3,"caption":"Fernsehen"}]},)"
        R"({"pointModifier":1,"caption":"das sie morgens als erstes machen","answers":[)"
        R"({"amount":49,"caption":"Aufstehen"},{"amount":24,"caption":"Frühstücken"},)"
        R"({"amount":14,"caption":"Duschen"},{"amount":9,"caption":"Toilette"},)"
        R"({"amount":3,"caption":"Anziehen"}]},)"
        R"({"pointModifier":2,"caption":"einen Beruf aus dem Gesundheitswesen","answers":[)"
        R"({"amount":38,"caption":"Arzt"},{"amount":25,"caption":"Krankenschwester"},)"
        R"({"amount":11,"caption":"Pfleger"},{"amount":5,"caption":"Apotheker"}]},)"
        R"({"pointModifier":3,"caption":"das man knallt","answers":[)"
        R"({"amount":41,"caption":"Braut"},{"amount":26,"caption":"Knaller \/ Böller"},)"
        R"({"amount":19,"caption":"Tür"},{"amount":1,"caption":"Bräutigam"}]}]})");
}
