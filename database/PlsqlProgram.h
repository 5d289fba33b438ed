#pragma once
// A PL/SQL block compiled into a tree of steps: the parser's output and the interpreter's input.

#include "database/EngineApi.h"
#include "database/EngineSession.h"

#include <memory>
#include <vector>

namespace korva::engine::plsql {

enum class VarKind { Any, Number, Text, Date, Boolean, Record, Exception };

struct Variable {
    QString name;
    VarKind kind = VarKind::Any;
    qsizetype maxLength = 0; ///< text: the declared length; 0 for the PL/SQL limit
    bool integral = false;   ///< PLS_INTEGER, INTEGER and the like round what they are given
    bool constant = false;
    bool notNull = false;
    int errorCode = 0; ///< exception: the Oracle error it stands for (PRAGMA EXCEPTION_INIT), 0 when its own
};

/// Where a bind of a compiled statement takes its value from.
struct BindSource {
    enum class Kind { User, Variable, Field, SqlCode, SqlErrm, RowCount } kind = Kind::User;
    QString name; ///< the caller's bind name, or the record's field
    int slot = -1;
};

/// A SQL statement or expression with PL/SQL names turned into binds, prepared once and bound per run.
struct CompiledSql {
    QString text;
    qsizetype at = 0; ///< token where it starts, for error positions
    std::unique_ptr<Statement> statement;
    std::vector<BindSource> sources; ///< one per statement->bindNames()
};

struct Node;
using Body = std::vector<Node>;

struct Branch {
    std::unique_ptr<CompiledSql> condition;
    Body body;
};

struct Handler {
    QList<int> codes;     ///< Oracle error numbers it catches
    QList<int> userSlots; ///< exceptions of the block's own it catches
    bool others = false;
    Body body;
};

struct BlockNode {
    QList<int> declared;                                ///< slots initialised when the block starts, in order
    std::vector<std::unique_ptr<CompiledSql>> defaults; ///< parallel to declared; null when none
    Body body;
    std::vector<Handler> handlers;
};

struct CallArgument {
    int column = -1;  ///< its column in the argument select
    QString bind;     ///< a bare bind is passed as bound, so a date-time stays one
    int outSlot = -1; ///< a variable given where the procedure writes back
};

struct Node {
    enum class Kind {
        Null,
        Commit,
        Rollback,
        Sql,
        SelectInto,
        Call,
        Assign,
        If,
        Loop,
        While,
        ForRange,
        ForCursor,
        Exit,
        Continue,
        Raise,
        Reraise,
        Return,
        Block
    } kind = Kind::Null;
    qsizetype at = 0;
    std::unique_ptr<CompiledSql>
        sql; ///< statement, expression, condition, cursor, call arguments, lower bound
    std::unique_ptr<CompiledSql> upper; ///< FOR: the upper bound
    int target = -1;                    ///< assignment target, loop variable or record, raised exception
    int errorCode = 0;                  ///< RAISE of a predefined exception
    QList<int> targets;                 ///< SELECT INTO
    bool reverse = false;
    std::vector<Branch> branches; ///< IF and ELSIF
    Body body;                    ///< loop body, ELSE
    std::unique_ptr<BlockNode> block;
    ProcedureDef procedure;
    std::vector<CallArgument> arguments;
};

struct Program {
    std::vector<Variable> variables;
    BlockNode root;
};

} // namespace korva::engine::plsql
