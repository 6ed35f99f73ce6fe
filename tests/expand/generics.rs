// Lifetimes, bounds, defaults, const parameters, a where clause, `Self` in a
// field, a `dyn` field, raw identifiers, field visibilities, and a user
// lifetime named 'pin.
#[moorage(project_replace)]
pub struct r#Generic<'pin, 'a, T: Clone + 'a, const N: usize = 3, U = ()>
where
    U: Default,
    for<'b> &'b T: IntoIterator,
{
    #[pin]
    pub r#type: [T; N],
    pub(crate) borrowed: &'a U,
    next: Option<Box<Self>>,
    dynamic: Box<dyn Fn(&'pin u8) + Send>,
}
