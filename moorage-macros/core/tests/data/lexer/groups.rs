token_dump::dump! {
    () [] {} (()) [[]] {{}} ([{}]) ({[]}) [({})]
    fn f<T>(x: &[T; 3]) -> Option<(T, T)> where T: Clone {
        match x { [a, b, c] => Some((a.clone(), c.clone())), _ => None }
    }
    m!{ a } m!( b ) m![ c ]
    (
        nested (
            deeper [
                deepest { }
            ]
        )
    )
}
