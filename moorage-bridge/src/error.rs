//! The bridge's own compile error, for a failure the core cannot report.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

/// `::core::compile_error!{"internal error in moorage: …"}` at the call
/// site. The leading `::` is resolved at the mixed site, with this crate's
/// edition: at the call site of a Rust 2015 crate, `::core` would name a
/// module of that crate's root.
pub(crate) fn internal_error(what: &str) -> TokenStream {
    let span = Span::call_site();
    let root = span.resolved_at(Span::mixed_site());
    let punct = |ch, spacing, span| {
        let mut punct = Punct::new(ch, spacing);
        punct.set_span(span);
        TokenTree::Punct(punct)
    };
    let mut message = Literal::string(&format!("internal error in moorage: {what}"));
    message.set_span(span);
    let mut body = Group::new(Delimiter::Brace, TokenTree::Literal(message).into());
    body.set_span(span);
    [
        punct(':', Spacing::Joint, root),
        punct(':', Spacing::Alone, root),
        TokenTree::Ident(Ident::new("core", span)),
        punct(':', Spacing::Joint, span),
        punct(':', Spacing::Alone, span),
        TokenTree::Ident(Ident::new("compile_error", span)),
        punct('!', Spacing::Alone, span),
        TokenTree::Group(body),
    ]
    .into_iter()
    .collect()
}
