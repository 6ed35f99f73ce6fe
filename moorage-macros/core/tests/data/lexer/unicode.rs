token_dump::dump! {
    ünïcödé ıdent Ωmega 名前 x́ é_2 _é
    "ü" ü "😀" a	b	c
    // a comment with ü and 😀
    é /* ü */ x
    ab‎c‏d e fghk
    "é
é" z
}
