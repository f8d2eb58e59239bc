#pragma once
// Inside the document session only: a session call during which errors of the script
// hooks that the call raises are kept, and come back from the call.

#include "documents/document_session.h"

namespace velmora::documents {

// The record set holds a record: a stored one, or one being inserted.
inline bool hasRecord(const recordset::RecordSet& set)
{
    return set.active() && (set.state() == recordset::DataSetState::Insert || !set.isEmpty());
}

class DocumentSession::Operation {
public:
    explicit Operation(DocumentSession& session) : m_session(session) { ++m_session.m_operations; }
    ~Operation() { --m_session.m_operations; }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    Status finish(const Status& s)
    {
        if (!s.ok()) {
            m_session.m_pendingError.reset();
            return s;
        }
        if (m_session.m_pendingError) {
            Error e = *m_session.m_pendingError;
            m_session.m_pendingError.reset();
            return e;
        }
        return s;
    }

private:
    DocumentSession& m_session;
};

} // namespace velmora::documents
