token_dump::dump! {
    a::b::<C>::d -> e => f == g != h <= i >= j && k || l += m -= n *= o /= p %= q ^= r &= s |= t
    u <<= v >>= w << x >> y .. z ..= aa ... bb ; cc , dd @ ee ~ ff ? gg $hh # ii
    h+/*c*/+i h+//c
    +i h+ +i h++i h+-i (+) [-] {*} + ( - ) ;
    #![x] #[y] #! [z] # [w] !x !! x? ? && &&& &mut &&x
    |x| x || y |a, b| {} a<b<c>> a<<b>>=c
    ::std::vec![1, 2,] println!("{}", 1);
    +'a' +'a +"s" +b"x" +1 +x +_ +r#x +/* */ + +// c
    + ( . ) .( ). .. ;;
}
