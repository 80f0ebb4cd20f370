#pragma once

#include <QString>

#include "server/CommandFailure.h"

// Refusals of a request's parameters, worded in one place. The app shows a reply's text to the user
// as it comes, so each says in Chinese which field is refused and why; the parameter's own name and
// what was sent go to the server's log.
namespace ParameterRefusal {

// The field a parameter holds, as the user knows it ("nickName": "昵称").
QString fieldName(const QString& key);

// The parameter is absent.
CommandFailure missing(const QString& key);
// The parameter is not a whole number.
CommandFailure notWhole(const QString& key);
// The text has more than `limit` characters (`given`).
CommandFailure tooLong(const QString& key, qsizetype limit, qsizetype given);
// The number is none of those the command knows (`allowed`, as the user reads it: "1至3").
CommandFailure notAllowed(const QString& key, qint64 given, const QString& allowed);

}  // namespace ParameterRefusal
