// Every argument error reaches the user at the argument.
use moorage::moorage;

#[moorage(project = A, project_ref = A)]
struct SameNames { a: u8 }

#[moorage(project_ref = B, project_replace = B)]
struct SameNamesAgain { a: u8 }

#[moorage(project_replace, project_replace = C)]
struct ReplaceTwice { a: u8 }

#[moorage(PinnedDrop, project_replace)]
struct DropAndReplace { a: u8 }

#[moorage(!Unpin, UnsafeUnpin)]
struct TwoUnpins { a: u8 }

#[moorage(!Unpin, !Unpin)]
struct NotUnpinTwice { a: u8 }

#[moorage(!Sized)]
struct NotUnpinOfWhat { a: u8 }

#[moorage(PinnedDrop, !)]
struct BangAlone { a: u8 }

#[moorage(PinnedDrop, PinnedDrop)]
struct DropTwice { a: u8 }

#[moorage(UnsafeUnpin, UnsafeUnpin)]
struct UnsafeTwice { a: u8 }

#[moorage(project)]
struct NoValue { a: u8 }

#[moorage(project =)]
struct NoValueAfterEq { a: u8 }

#[moorage(project = 1)]
struct NotAnIdentifier { a: u8 }

#[moorage(project = match)]
struct AKeyword { a: u8 }

#[moorage(project Foo)]
struct NoEq { a: u8 }

#[moorage(project = D, project = E)]
struct ProjectTwice { a: u8 }

#[moorage(project = F project_ref = G)]
struct NoComma { a: u8 }

#[moorage(project = H,, PinnedDrop)]
struct TwoCommas { a: u8 }

#[moorage(Replace)]
struct Removed { a: u8 }

#[moorage(replace)]
struct Unknown { a: u8 }

#[moorage(project = Same)]
struct Same { a: u8 }
