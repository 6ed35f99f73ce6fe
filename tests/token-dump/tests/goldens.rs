//! Holds the compiler to the golden token dumps that the core's lexer is
//! also tested against (moorage-macros/core/tests/lexer_test.cpp).
//!
//! Each sample under moorage-macros/core/tests/data/lexer/ is one
//! `token_dump::dump! { ... }` invocation; its dump must equal the `.tokens`
//! file beside it. Run with `TOKEN_DUMP_BLESS=1` to rewrite the goldens from
//! what the compiler hands over (then check the C++ side still agrees).

// The unicode sample has look-alike identifiers on purpose.
#![allow(confusable_idents, mixed_script_confusables, uncommon_codepoints)]

use std::path::PathBuf;

fn golden_path(name: &str) -> PathBuf {
    PathBuf::from(env!("CARGO_MANIFEST_DIR"))
        .join("../../moorage-macros/core/tests/data/lexer")
        .join(format!("{name}.tokens"))
}

fn check(name: &str, dump: &str) {
    let path = golden_path(name);
    if std::env::var_os("TOKEN_DUMP_BLESS").is_some() {
        std::fs::write(&path, dump).unwrap_or_else(|e| panic!("writing {}: {e}", path.display()));
        return;
    }
    let golden = std::fs::read_to_string(&path).unwrap_or_else(|e| {
        panic!(
            "reading {}: {e} (TOKEN_DUMP_BLESS=1 writes it)",
            path.display()
        )
    });
    if golden == dump {
        return;
    }
    let (mut line, mut expected, mut actual) = (0, "<end of file>", "<end of file>");
    for (i, (g, d)) in golden.lines().zip(dump.lines()).enumerate() {
        if g != d {
            (line, expected, actual) = (i + 1, g, d);
            break;
        }
    }
    if line == 0 {
        line = golden.lines().count().min(dump.lines().count()) + 1;
        expected = golden.lines().nth(line - 1).unwrap_or("<end of file>");
        actual = dump.lines().nth(line - 1).unwrap_or("<end of file>");
    }
    panic!(
        "{name}: the compiler's tokens differ from {} at line {line}\n  golden:   {expected}\n  compiler: {actual}\n\
         if the sample was changed on purpose, rerun with TOKEN_DUMP_BLESS=1",
        path.display()
    );
}

// The sample path has to be a plain relative literal: include! resolves it
// against this file.
macro_rules! golden {
    ($test:ident, $name:literal) => {
        #[test]
        fn $test() {
            let dump: &str = include!(concat!(
                "../../../moorage-macros/core/tests/data/lexer/",
                $name,
                ".rs"
            ));
            check($name, dump);
        }
    };
}

golden!(doc_comments, "doc_comments");
golden!(lifetimes, "lifetimes");
golden!(literals, "literals");
golden!(spacing, "spacing");
golden!(unicode, "unicode");
golden!(bom, "bom");
golden!(groups, "groups");
