//! `dump!` expands to a string literal describing its input tokens exactly as
//! the compiler handed them over. The goldens under
//! `moorage-macros/core/tests/data/lexer/` are made from it, and the core's
//! lexer must reproduce them, so both sides are held to the same text.
//!
//! One line per token tree, indented two spaces per group depth:
//!
//! ```text
//! Ident fn 5:5-5:7
//! Punct '#' Alone 2:5-2:24
//! Literal "x" 3:1-3:4
//! Group Bracket 2:5-2:24 open 2:5-2:6 close 2:23-2:24
//! ```
//!
//! Positions are `line:column` of the start and of the end of a span, both
//! counted from 1, columns in characters.

use proc_macro::{Delimiter, Literal, Spacing, Span, TokenStream, TokenTree};

/// Expands to a `&'static str` holding the dump of the input tokens.
#[proc_macro]
pub fn dump(input: TokenStream) -> TokenStream {
    let mut out = String::new();
    dump_stream(input, 0, &mut out);
    TokenTree::Literal(Literal::string(&out)).into()
}

fn dump_stream(stream: TokenStream, depth: usize, out: &mut String) {
    for tree in stream {
        for _ in 0..depth {
            out.push_str("  ");
        }
        match tree {
            TokenTree::Group(group) => {
                let delimiter = match group.delimiter() {
                    Delimiter::Parenthesis => "Parenthesis",
                    Delimiter::Brace => "Brace",
                    Delimiter::Bracket => "Bracket",
                    Delimiter::None => "None",
                };
                out.push_str(&format!(
                    "Group {} {} open {} close {}\n",
                    delimiter,
                    range(group.span()),
                    range(group.span_open()),
                    range(group.span_close())
                ));
                dump_stream(group.stream(), depth + 1, out);
            }
            TokenTree::Ident(ident) => {
                out.push_str(&format!("Ident {} {}\n", ident, range(ident.span())));
            }
            TokenTree::Punct(punct) => {
                let spacing = match punct.spacing() {
                    Spacing::Alone => "Alone",
                    Spacing::Joint => "Joint",
                };
                out.push_str(&format!(
                    "Punct '{}' {} {}\n",
                    punct.as_char(),
                    spacing,
                    range(punct.span())
                ));
            }
            TokenTree::Literal(literal) => {
                out.push_str(&format!("Literal {} {}\n", literal, range(literal.span())));
            }
        }
    }
}

fn range(span: Span) -> String {
    let (start, end) = (span.start(), span.end());
    format!(
        "{}:{}-{}:{}",
        start.line(),
        start.column(),
        end.line(),
        end.column()
    )
}
