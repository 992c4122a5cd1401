/*
 * Hands out one batch-processing record, made on first call, whose three events forward to the
 * do-nothing TDummy handlers until a tool sets its own.
 */
#include "batch_procs.h"

namespace batch_procs {

namespace {

TDummy dummy;

TBatchProceduresRec makeRecord()
{
    TBatchProceduresRec rec;
    rec.OnEndZip = [](const QString &f) { dummy.Mary(f); };
    rec.OnBatchFileNameAndMaxN = [](const QString &b, const QString &p, qint64 n) {
        dummy.Fred(b, p, n);
    };
    rec.OnProgressing = [](qint64 n) { dummy.Jim(n); };
    return rec;
}

}  // namespace

TBatchProceduresRec &BatchProcedures()
{
    static TBatchProceduresRec rec = makeRecord();
    return rec;
}

}  // namespace batch_procs
