#pragma once
// A compiled script: its global cells, routines and main block.

#include "script/nodes.h"

#include <QHash>

#include <deque>
#include <memory>

namespace velmora::script {

struct GlobalVarInfo {
    Value* cell = nullptr;
    const Type* type = nullptr;
};

struct Program {
    std::deque<Value> globals;
    std::deque<Type> types;
    std::vector<std::unique_ptr<Routine>> routines;
    QHash<QString, Routine*> topRoutines;      // lower-case name -> top-level routine
    QHash<QString, GlobalVarInfo> globalVars;  // lower-case name -> program variable
    std::unique_ptr<Routine> main;             // level 0; its slots hold temporaries
    bool hasMainBlock = false;
};

// Names the host adds to one program (AddVariable, AddObject).
struct HostSymbol {
    Value* cell = nullptr;
    const Type* type = nullptr;
};
using HostSymbols = QHash<QString, HostSymbol>;

} // namespace velmora::script
