// The tools' full grammar, on top of the macro's: every expression,
// pattern, statement, type and item, for moorage-expand, the corpus round
// trip and the tests that hold the macro's runs of tokens to it.
