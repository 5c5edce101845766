#pragma once

#include <libpq-fe.h>

namespace qarn {

// The libpq functions the program calls.
#define QARN_LIBPQ_FUNCTIONS(X)                                                                                  \
    X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdb) X(PQconnectdbParams) X(PQconnectionNeedsPassword) \
    X(PQconsumeInput) X(PQerrorMessage) X(PQexec) X(PQexecParams) X(PQfinish) X(PQfreemem) X(PQgetisnull)      \
    X(PQgetlength) X(PQgetResult) X(PQgetvalue) X(PQnotifies) X(PQntuples) X(PQputCopyData) X(PQputCopyEnd)    \
    X(PQresultErrorField) X(PQresultErrorMessage) X(PQresultStatus) X(PQsocket) X(PQstatus)

// libpq, loaded the first time a server is used. It brings TLS, Kerberos and LDAP, some twenty
// libraries, which a program working on its local file would otherwise load at every start.
struct Libpq {
#define QARN_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
    QARN_LIBPQ_FUNCTIONS(QARN_LIBPQ_POINTER)
#undef QARN_LIBPQ_POINTER
};

// The functions, loading the library the first time; null when it or one of them cannot be found
// (the reason goes to the log).
const Libpq* libpq();

}  // namespace qarn
